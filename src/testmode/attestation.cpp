// src/testmode/attestation.cpp — the attestation page: puts the audio of peer type 1 and peer
// type 2 on the bus into a fixed mode for the measurements, and shows the mode sent.
#include <array>
#include <string>

#include "bidi.h"
#include "ctrlfactory.h"
#include "fct.h"
#include "langtext.h"
#include "miscellan.h"
#include "protocol.h"
#include "testpages.h"
#include "uiservices.h"

namespace {

// Switches the peers' audio between four fixed modes by commands on the bus. The table kModes
// drives it: MSG_CREATE makes a button from each row, OnCommand calls the sender of the row whose
// button was pressed, and the public mode functions take their two values from the same table.
// OnCommand also stores the line of text and invalidates its band, and PaintModeLine then draws
// it. Messages not answered here go on to TestPageProc.
constexpr int IDC_ATT_EMC = 100, IDC_ATT_SEND = 101, IDC_ATT_RECEIVE = 102, IDC_ATT_NORMAL = 103;
constexpr int IDC_ATT_BACK = 9501;
constexpr int kTextAuthentication = 88, kTextCurrentMode = 87, kTextBack = 180;
constexpr int kPeerType1 = 1, kPeerType2 = 2;
constexpr int kCommandType1 = 35, kCommandType2 = 34;
constexpr int kModeLineX = 300, kModeLineY = 150, kModeLineH = 50;

// One mode: its button, caption, the text shown and the values for each peer.
struct AttestationMode {
    int id;
    int caption;
    int text;
    int valueType1, valueType2;
    RECT rc;
    int (*send)();
};
// Send and Receive mirror each other: Send gives peer type 1 the value 7 and peer type 2 the value
// 8, Receive swaps them. The other two modes give both peers the same value.
constexpr std::array<AttestationMode, 4> kModes{{
    {IDC_ATT_SEND, 78, 90, 7, 8, {30, 100, 230, 150}, AttestationModeSend},
    {IDC_ATT_RECEIVE, 79, 91, 8, 7, {30, 170, 230, 220}, AttestationModeReceive},
    {IDC_ATT_EMC, 92, 92, 9, 9, {30, 240, 230, 290}, AttestationModeEmc},
    {IDC_ATT_NORMAL, 89, 89, 10, 10, {30, 310, 230, 360}, AttestationModeNormal},
}};

// The line outlives the page, so a reopened page would show the last mode if MSG_INITDIALOG did
// not clear it.
std::string& modeLine() {
    static std::string line;
    return line;
}

// The preface and the two peers' commands, in the protocol in use.
int SendMode(int valueType1, int valueType2) {
    // Both branches keep one order: the request to peer type 2 first, then the command to each
    // peer.
    if (IsKeltixProtocol()) {
        SendFctRequestEx(kPeerType2, 0);
        SendFctCommandEx(kPeerType1, 1, kCommandType1, valueType1);
        SendFctCommandEx(kPeerType2, 1, kCommandType2, valueType2);
    } else {
        SendFctRequest(kPeerType2, 0);
        SendFctCommand(kPeerType1, 1, kCommandType1, valueType1);
        SendFctCommand(kPeerType2, 1, kCommandType2, valueType2);
    }
    return 0;
}

const AttestationMode& ModeOf(int id) {
    for (const AttestationMode& m : kModes)
        if (m.id == id) return m;
    // An id without a row falls back to the last row, the normal mode, so that row must stay last.
    return kModes.back();
}

void OnCommand(HWND page, int id) {
    // MSG_INITDIALOG passes id 0, which matches no row: the line is emptied and repainted, and
    // nothing is sent.
    if (id != IDC_ATT_BACK) modeLine().clear();
    for (const AttestationMode& m : kModes) {
        if (m.id != id) continue;
        m.send();
        modeLine() = JoinInReadingOrder({GetText(kTextCurrentMode), " ", GetText(m.text)});
    }
    if (id == IDC_ATT_BACK) SendNotifyMessage(page, MSG_CLOSE, 0, 0);
    // The band spans x 300 to 800 and y 150 to 200; TRUE erases it, so a shorter text leaves no
    // remains of a longer one.
    const RECT band{kModeLineX, kModeLineY, 800, kModeLineY + kModeLineH};
    InvalidateRect(page, &band, TRUE);
}

void PaintModeLine(HWND, HDC hdc) {
    SelectFont(hdc, GetFont(FONT_PAGE));
    SetTextColor(hdc, PIXEL_lightwhite);
    TextOut(hdc, kModeLineX, kModeLineY, modeLine().c_str());
}

constexpr TESTPAGE kAttestationPage{kTextAuthentication, {-1, -1, -1}, false, true, false, true,
                                    PaintModeLine,       nullptr};

LRESULT AttestationProc(HWND page, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE: {
            for (const AttestationMode& m : kModes)
                CreateButtonCtrl(page, &m.rc, m.id, GetText(m.caption), 0);
            const RECT back{639, 410, 799, 442};
            CreateButtonCtrl(page, &back, IDC_ATT_BACK, GetText(kTextBack), 0);
            if (IsKeltixProtocol()) {
                SendFctRequestEx(kPeerType1, 1);
                SendFctRequestEx(kPeerType2, 1);
            } else {
                SendFctRequest(kPeerType1, 1);
                SendFctRequest(kPeerType2, 1);
            }
            // Leaves the switch rather than returning, so TestPageProc gets MSG_CREATE as well.
            break;
        }
        case MSG_INITDIALOG:
            OnCommand(page, 0);
            return 1;
        case MSG_COMMAND:
            OnCommand(page, static_cast<int>(wParam));
            return 0;
        default:
            break;
    }
    return TestPageProc(page, message, wParam, lParam, kAttestationPage);
}

}  // namespace

int AttestationModeSend() {
    return SendMode(ModeOf(IDC_ATT_SEND).valueType1, ModeOf(IDC_ATT_SEND).valueType2);
}
int AttestationModeReceive() {
    return SendMode(ModeOf(IDC_ATT_RECEIVE).valueType1, ModeOf(IDC_ATT_RECEIVE).valueType2);
}
int AttestationModeEmc() {
    return SendMode(ModeOf(IDC_ATT_EMC).valueType1, ModeOf(IDC_ATT_EMC).valueType2);
}
int AttestationModeNormal() {
    return SendMode(ModeOf(IDC_ATT_NORMAL).valueType1, ModeOf(IDC_ATT_NORMAL).valueType2);
}

int AttestationTest(HWND host) {
    return TestPageRun(host, AttestationProc, 0);
}
