// platform/gui/gui_ctrl.h — what the built-in controls share: their per-window records, their
// colours and the procedures the class table registers.
#pragma once
#include <map>
#include <memory>
#include <mutex>

#include "minigui.h"

namespace gui {

// The records of one control kind, keyed by window. A record is made at MSG_CREATE and dropped
// at MSG_DESTROY; only the control's own thread touches a record, the map has a lock.
template <class T>
class ControlStore {
public:
    T* Get(HWND h) {
        std::lock_guard lock(guard_);
        const auto it = records_.find(h);
        return it == records_.end() ? nullptr : it->second.get();
    }
    T& Make(HWND h) {
        std::lock_guard lock(guard_);
        auto& slot = records_[h];
        slot = std::make_unique<T>();
        return *slot;
    }
    void Drop(HWND h) {
        std::lock_guard lock(guard_);
        records_.erase(h);
    }

private:
    std::mutex guard_;
    std::map<HWND, std::unique_ptr<T>> records_;
};

// What every built-in control does with a message it has no use for: a change of font or of the
// enabled state repaints it, the rest goes to DefaultControlProc.
LRESULT ControlDefault(HWND h, int msg, WPARAM wParam, LPARAM lParam);

// Makes the control's record at MSG_CREATE and drops it after MSG_DESTROY; every message (these
// two included) goes to `handle` with the record, or to ControlDefault when there is none.
template <class T, class Handle>
LRESULT WithRecord(ControlStore<T>& store, HWND h, int msg, WPARAM wParam, LPARAM lParam, Handle handle) {
    T* record = msg == MSG_CREATE ? &store.Make(h) : store.Get(h);
    if (record == nullptr) return ControlDefault(h, msg, wParam, lParam);
    const LRESULT result = handle(h, *record, msg, wParam, lParam);
    if (msg == MSG_DESTROY) store.Drop(h);
    return result;
}

// Registers the built-in classes once; CreateWindowEx2 calls it before it looks a class up.
void EnsureBuiltinControls();

// Colours of a control's element attributes, as pixels.
gal_pixel ElementPixel(HWND hwnd, int id);
// A client rectangle of the window.
RECT ClientRect(HWND hwnd);

// The edit the soft keypad types into (edits name themselves when they take the focus).
void SetSoftKeypadTarget(HWND edit);

LRESULT StaticControlProc(HWND, int, WPARAM, LPARAM);
LRESULT ButtonControlProc(HWND, int, WPARAM, LPARAM);
LRESULT SLEditControlProc(HWND, int, WPARAM, LPARAM);
LRESULT MLEditControlProc(HWND, int, WPARAM, LPARAM);
LRESULT ListViewControlProc(HWND, int, WPARAM, LPARAM);
LRESULT ListBoxControlProc(HWND, int, WPARAM, LPARAM);
LRESULT ComboBoxControlProc(HWND, int, WPARAM, LPARAM);

}  // namespace gui
