// tests/harness/modal_script.h — a test's script run inside the next modal window's own
// loop: posted to a driver window of the test thread, which every nested loop dispatches.
#pragma once
#include <functional>
#include <utility>

#include "gui_fixture.h"
#include "minigui.h"

namespace modaltest {

class ModalScript {
public:
    ModalScript() : driver_(guitest::MakeMain(Proc, {0, 0, 1, 1})) {}
    ~ModalScript() { guitest::Close(driver_); }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // The script runs once the next modal window's loop has started.
    void Then(std::function<void()> script) {
        Pending() = std::move(script);
        PostMessage(driver_, kRunScript, 0, 0);
    }
    // The driver, a main window of the test thread.
    HWND Window() const { return driver_; }

private:
    static constexpr int kRunScript = MSG_USER + 1;
    static std::function<void()>& Pending() {
        static std::function<void()> script;
        return script;
    }
    static LRESULT Proc(HWND h, int msg, WPARAM w, LPARAM l) {
        if (msg == kRunScript) {
            const std::function<void()> script = std::move(Pending());
            if (script) script();
            return 0;
        }
        return DefaultMainWinProc(h, msg, w, l);
    }
    HWND driver_;
};

}  // namespace modaltest
