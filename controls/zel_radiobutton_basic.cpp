// controls/zel_radiobutton_basic.cpp
#include "zel_radiobutton_basic.h"

#include <cstring>

#include "langtext.h"

// Runs a check-box record as one button of an exclusive group. RadioButtonProc hands creation,
// release and messages to the record helper; Init fills the check-box part and copies the group
// name and sibling ids. A tap is handled here, because it must also clear the siblings, while the
// remaining messages go to the shared choice code and then to the default procedure. The exported
// setters send messages, and the look comes from one skin shared by all radio buttons.
ZEL_CHOICEDEFAULT radiobuttonDefault;

namespace {

constexpr ZEL_CONTROLCLASS kRadioClass = {
    .name = "radiobutton",
    .proc = RadioButtonProc,
    .whiteBackground = true,
};
constexpr ZEL_CHOICEKIND kRadioKind = {
    .msgGetCheck = MSG_RB_GETCHECK,
    .uncheckWhenDisabled = true,
    .centreWrapped = false,
};

void Init(HWND hwnd, RADIOBUTTONDATA_DETAIL* r, const ZEL_RADIOBUTTONINI& ini) {
    const ZEL_CHECKBUTTONINI box = {
        .state = ini.state, .enabled = ini.enabled, .textid = ini.textid, .pressproc = ini.pressproc};
    ZEL_ChoiceInit(hwnd, &r->box, box, radiobuttonDefault);
    // Kept apart from the name, so that a null group belongs to no group, while two buttons with
    // an empty group name still match in SameGroup.
    r->hasgroup = ini.group != nullptr;
    ZEL_CopyText(r->group, sizeof r->group, ini.group);
    std::memcpy(r->siblings, ini.siblings, sizeof r->siblings);
}

bool SameGroup(const RADIOBUTTONDATA_DETAIL* a, const RADIOBUTTONDATA_DETAIL* b) {
    return a->hasgroup && b->hasgroup && std::strcmp(a->group, b->group) == 0;
}

// The enabled radio buttons of the group listed as siblings go off, silently. A listed id
// without a radio button under the parent is passed over.
void SwitchOffGroup(HWND hwnd, const RADIOBUTTONDATA_DETAIL* r) {
    // The tapped button's own list decides who is cleared, so each button must list all its
    // partners. An id of 0 is an unused slot, and the button's own id is skipped so that it does
    // not clear itself.
    const LRESULT own = GetDlgCtrlID(hwnd);
    for (int id : r->siblings) {
        if (id == 0 || id == own) continue;
        const HWND sibling = GetDlgItem(GetParent(hwnd), id);
        auto* s = ZEL_RecordOfKind<RADIOBUTTONDATA_DETAIL>(sibling, RadioButtonProc);
        // Listing an id is not enough: the group names must match too. A disabled sibling keeps
        // its state.
        if (s == nullptr || !SameGroup(r, s) || !s->box.enabled) continue;
        s->box.state = 0;
        ZEL_Redraw(sibling);
    }
}

LRESULT Message(HWND hwnd, RADIOBUTTONDATA_DETAIL* r, int msg, WPARAM wParam, LPARAM lParam) {
    if (msg == MSG_LBUTTONDOWN) {
        // A tap on a button that is already on ends here, without a callback or a redraw, so a tap
        // cannot leave the group with nothing selected.
        if (!r->box.enabled || r->box.state) return 0;
        r->box.state = 1;
        // The siblings are cleared before ZEL_ChoiceTapped, so anything it sets off already finds
        // one choice in the group.
        SwitchOffGroup(hwnd, r);
        ZEL_ChoiceTapped(hwnd, &r->box);
        return DefaultControlProc(hwnd, msg, wParam, lParam);
    }
    LRESULT result = 0;
    // A check state set by message takes this path and does not run SwitchOffGroup; the caller
    // clears the partners.
    if (ZEL_ChoiceMessage(hwnd, &r->box, kRadioKind, msg, wParam, lParam, &result)) return result;
    return DefaultControlProc(hwnd, msg, wParam, lParam);
}

}  // namespace

BOOL RegisterRadioButtonControl() {
    return ZEL_RegisterClass(kRadioClass);
}

BOOL UnregisterRadioButtonControl() {
    return ZEL_UnregisterClass(kRadioClass);
}

HWND CreateRadioButtonWindow(HWND parent, int id, const RECT* rc, const ZEL_RADIOBUTTONINI* pAddData) {
    return ZEL_CreateControl(kRadioClass, parent, id, rc, pAddData,
                             pAddData ? GetText(pAddData->textid) : nullptr, WS_VISIBLE, WS_EX_NONE);
}

LRESULT RadioButtonProc(HWND hwnd, int msg, WPARAM wParam, LPARAM lParam) {
    static constexpr ZEL_RECORDLIFE<RADIOBUTTONDATA_DETAIL, const ZEL_RADIOBUTTONINI> kLife = {
        .init = Init,
        .release = [](HWND, RADIOBUTTONDATA_DETAIL* r) { ZEL_ChoiceRelease(&r->box); },
        .handle = Message,
    };
    return ZEL_RecordProc(kLife, hwnd, msg, wParam, lParam);
}

void Radio_Button_UIInit(int style) {
    ZEL_ChoiceLoadSkin(&radiobuttonDefault, "RADIOBUTTON", "rb_", style);
}

void Radio_Button_UIDeInit() {
    ZEL_ChoiceUnloadSkin(&radiobuttonDefault);
}

BITMAP* GetRBSelBitmap() {
    return radiobuttonDefault.icons[ZEL_ICON_ENABLED_CHECKED].bmp;
}

BITMAP* GetRBUnselBitmap() {
    return radiobuttonDefault.icons[ZEL_ICON_ENABLED_UNCHECKED].bmp;
}

int GetRBCheckStatus(HWND hDlg, int id) {
    return static_cast<int>(ZEL_AskItem(hDlg, id, MSG_RB_GETCHECK, 0, 0, 0));
}

int SetRBCheckStatus(HWND hDlg, int id, int state) {
    return ZEL_SendItem(hDlg, id, MSG_RB_SETCHECK, static_cast<WPARAM>(state), 0);
}

int SetRBPaintProc(HWND hDlg, int id, ZEL_CHECKPAINTPROC proc) {
    return ZEL_ChoiceSetPaintProc(hDlg, id, MSG_RB_SETPAINTPROC, proc);
}

int SetRBTextColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SendItem(hDlg, id, MSG_RB_SETTEXTCOLOR, colour, 0);
}

int SetRBBKColor(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SendItem(hDlg, id, MSG_RB_SETBKCOLOR, colour, 0);
}

int SetRBBKPicture(HWND hDlg, int id, const char* file) {
    return ZEL_ChoiceSetPicture(hDlg, id, MSG_RB_SETBKPICTURE, file);
}

int SetRBTextColorDisable(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SendItem(hDlg, id, MSG_RB_SETTEXTCOLORDIS, colour, 0);
}

int SetRBBKColorDisable(HWND hDlg, int id, gal_pixel colour) {
    return ZEL_SendItem(hDlg, id, MSG_RB_SETBKCOLORDIS, colour, 0);
}

int SetRBBKPictureDisable(HWND hDlg, int id, const char* file) {
    return ZEL_ChoiceSetPicture(hDlg, id, MSG_RB_SETBKPICTUREDIS, file);
}
