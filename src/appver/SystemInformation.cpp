// src/appver/SystemInformation.cpp — the SYSTEM INFORMATION page: the firmware, board, kernel,
// hardware and home-automation interface versions, the station's bus address, the reboot count
// and, under Keltix, the default outdoor station and the QR code; and the licence viewer it
// opens. A tap on the page itself closes it.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "appver.h"
#include "ctrlfactory.h"
#include "desktop.h"
#include "langtext.h"
#include "listview.h"
#include "miscellan.h"
#include "newwin.h"
#include "pf_console.h"
#include "pf_root.h"
#include "phone.h"
#include "protocol.h"
#include "settings_neighbours.h"
#include "settings_texts.h"
#include "uiservices.h"
#include "winlist.h"

namespace {

// Shows a page of read-only device texts and, from a button, a second page with the licence.
// SystemInformation opens the first page; MSG_CREATE makes the labels and settles the layout,
// MSG_INITDIALOG collects the values into the one PageTexts, and PaintPage draws from there.
// Creation, filling and painting each ask IsKeltixProtocol, and their answers have to agree for
// the extra label, value and QR code to appear together. The open flag keeps a second page from
// using the same data until MSG_DESTROY has released it.
enum : int {
    IDC_SYSINFO_FIRMWARE = 9812,
    IDC_SYSINFO_HARDWARE = 9813,
    IDC_SYSINFO_ADDRESS = 9814,
    IDC_SYSINFO_REBOOTS = 9815,
    IDC_SYSINFO_DEFAULT_OS = 9816,
    IDC_SYSINFO_LICENSE = 9817,
    IDC_LICENSE_BACK = 9295,
    IDC_LICENSE_TEXT = 9296,
};
enum : int {
    kTextTitle = 510,
    kTextFirmware = 511,
    kTextAddress = 512,
    kTextHardware = 513,
    kTextReboots = 514,
    kTextMaster = 515,
    kTextSlave = 516,
    kTextDefaultOS = 517,
    kTextLicense = 581,
};
constexpr const char* kQrCodeFile = "./res/misc/qrcode.png";
constexpr const char* kLicenseFile = "/opt/LicenseAgreement.txt";
// The QR code stands at the right of the reboots block, whose label and value keep left of it.
constexpr int kQrSize = 150, kQrX = 785 - kQrSize, kQrY = 222, kQrGap = 10;

// The text is a number for GetText, looked up when the control is made, so the constant tables
// hold no wording.
struct Label {
    int id;
    RECT rect;
    int text;
};
constexpr Label kLabels[] = {
    {IDC_SYSINFO_FIRMWARE, {6, 42, 406, 72}, kTextFirmware},
    {IDC_SYSINFO_HARDWARE, {6, 222, 406, 252}, kTextHardware},
    {IDC_SYSINFO_ADDRESS, {426, 42, 785, 72}, kTextAddress},
};
constexpr Label kRebootsLabel{IDC_SYSINFO_REBOOTS, {426, 222, 785, 252}, kTextReboots};
constexpr Label kDefaultOSLabel{IDC_SYSINFO_DEFAULT_OS, {426, 132, 785, 162}, kTextDefaultOS};
constexpr RECT kLicenseButton{426, 372, 767, 432};

// A value starts where its label ends: the firmware label covers y 42 to 72 and its value 72 to
// 222. The two interface lines have no label and follow the hardware value directly.
constexpr RECT kFullVersionRect{6, 72, 406, 222};
constexpr RECT kHardwareRect{6, 252, 406, 332};
constexpr RECT kInterfaceVersionRect{6, 332, 406, 362};
constexpr RECT kInterfaceSNRect{6, 362, 406, 392};
constexpr RECT kAddressRect{426, 72, 785, 122};
constexpr RECT kRebootsRect{426, 252, 785, 332};
constexpr RECT kDefaultOSRect{426, 162, 785, 192};

constexpr RECT kLicenseBackRect{603, 267, 794, 327};
constexpr RECT kLicenseTextRect{6, 42, 589, 363};

// What the page shows, filled when it opens.
struct PageTexts {
    // Set before the page runs and cleared when its window is destroyed.
    bool open = false;
    std::string interfaceVersion, interfaceSN, fullVersion, hardware, address, defaultOS, reboots;
    // Null bmBits mean that no picture is loaded; painting and unloading both test for it.
    BITMAP qrCode{};
    // Where the reboot count is drawn; CreateRebootsLabel moves it down when the label wraps.
    RECT rebootsRect = kRebootsRect;
};
// The object is built at the first call and then stays, so whatever one opening leaves behind is
// still there at the next.
PageTexts& page() {
    static PageTexts p;
    return p;
}

void CreateLabel(HWND hwnd, const Label& label) {
    const HWND ctrl = CreateStaticCtrl(hwnd, &label.rect, label.id, GetText(label.text));
    // The font is set only on a control that was really created.
    if (ctrl != HWND_INVALID) SetWindowFont(ctrl, GetFont(FONT_PAGE));
}

// Beside the QR code the reboots label is narrower: a label that no longer fits on one line
// wraps, its box growing by the lines it adds and the value moving down by as much.
void CreateRebootsLabel(HWND hwnd, bool besideQrCode) {
    Label label = kRebootsLabel;
    RECT& value = page().rebootsRect;
    // Starts again from the constant, since the rectangle outlives the page and the shift below
    // would otherwise add up with each opening.
    value = kRebootsRect;
    if (besideQrCode) {
        // The QR code begins at 785 - 150 = 635, so label and value end at 625 and are 199 pixels
        // wide.
        label.rect.right = value.right = kQrX - kQrGap;
        const HDC hdc = GetClientDC(hwnd);
        // Measuring needs the font that CreateLabel gives the control, or the line count would not
        // match what is shown.
        SelectFont(hdc, GetFont(FONT_PAGE));
        const char* text = GetText(label.text);
        RECT oneLine{0, 0, label.rect.right - label.rect.left, 0}, wrapped = oneLine;
        // DT_CALCRECT draws nothing and writes the needed size into the rectangle, so the two
        // bottoms are the heights with and without wrapping.
        DrawText(hdc, text, -1, &oneLine, DT_CALCRECT | DT_SINGLELINE);
        DrawText(hdc, text, -1, &wrapped, DT_CALCRECT | DT_WORDBREAK);
        ReleaseDC(hdc);
        // If one line is 30 high and the wrapped text 60, 30 pixels are added: the label then ends
        // at 282 and the value starts there. The value's bottom stays at 332, so its room shrinks
        // by the same amount.
        const int added = std::max(0, static_cast<int>(wrapped.bottom - oneLine.bottom));
        label.rect.bottom += added;
        value.top += added;
    }
    CreateLabel(hwnd, label);
}

void FillTexts() {
    PageTexts& p = page();
    p.interfaceVersion = SettingsNeighbours().getVORNInterfaceVersion();
    p.interfaceSN = SettingsNeighbours().getVORNInterfaceSN();
    p.fullVersion = GetAppVer();
    p.hardware = GetHwVer();
    const int number = QueryIndoorStationNum();
    // One buffer serves all the numbers; each result is copied into its string before the next is
    // written.
    char text[64];
    if (IsKeltixProtocol() != 0) {
        // Under Keltix the address is followed by the station's role, the master text when
        // IsSlaveFlag is 0 and the slave text otherwise.
        std::snprintf(text, sizeof text, "%d %s", number,
                      GetText(g_strLocalInfo.IsSlaveFlag == 0 ? kTextMaster : kTextSlave));
        p.address = text;
        std::snprintf(text, sizeof text, "%d", GetDefaultOSAddr());
        p.defaultOS = text;
    } else {
        std::snprintf(text, sizeof text, "%d", number);
        p.address = text;
    }
    std::snprintf(text, sizeof text, "%d", QueryAppBootCount());
    p.reboots = text;
    PF_Trace("[sysinfo] firmware: %s\n", p.fullVersion.c_str());
}

// The rectangle is taken by value because DrawText wants one it may write to, while the callers
// pass constants. Long values wrap at its width.
void DrawValue(HDC hdc, const std::string& value, RECT rc) {
    DrawText(hdc, value.c_str(), -1, &rc, DT_LEFT | DT_TOP | DT_WORDBREAK);
}

void PaintPage(HWND hwnd) {
    const PageTexts& p = page();
    const HDC hdc = BeginPaint(hwnd);
    SetBkMode(hdc, BM_TRANSPARENT);
    DrawTitleBar(hdc, GetText(kTextTitle));
    SelectFont(hdc, GetFont(FONT_PAGE));
    SetTextColor(hdc, PIXEL_lightwhite);
    DrawValue(hdc, p.fullVersion, kFullVersionRect);
    DrawValue(hdc, p.hardware, kHardwareRect);
    DrawValue(hdc, p.interfaceVersion, kInterfaceVersionRect);
    DrawValue(hdc, p.interfaceSN, kInterfaceSNRect);
    DrawValue(hdc, p.address, kAddressRect);
    // Uses the rectangle worked out at creation, not kRebootsRect, so the count stays below a
    // wrapped label.
    DrawValue(hdc, p.reboots, p.rebootsRect);
    if (IsKeltixProtocol() != 0) {
        DrawValue(hdc, p.defaultOS, kDefaultOSRect);
        if (p.qrCode.bmBits != nullptr) FillBoxWithBitmap(hdc, kQrX, kQrY, kQrSize, kQrSize, &p.qrCode);
    }
    EndPaint(hwnd, hdc);
}

// Declared ahead because the page's button opens it, while its definition follows its own window
// procedure further down.
void LicenseAgreement(HWND parent);

LRESULT SystemInformationProc(HWND hwnd, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE:
            WLCreateNewWindow(hwnd, IDW_SYSINFO, TYPE_FUNCWIN);
            DeclareTitleBar(hwnd);
            for (const Label& label : kLabels) CreateLabel(hwnd, label);
            // Has to run before the first painting, as it also decides where the reboot count
            // goes.
            CreateRebootsLabel(hwnd, IsKeltixProtocol() != 0);
            CreateButtonCtrl(hwnd, &kLicenseButton, IDC_SYSINFO_LICENSE, GetText(kTextLicense), 0);
            if (IsKeltixProtocol() != 0) {
                CreateLabel(hwnd, kDefaultOSLabel);
                LoadBitmapFromFile(HDC_SCREEN, &page().qrCode, kQrCodeFile);
            }
            SetWindowElementAttr(hwnd, WE_BGC_WINDOW, MakeRGBA(14, 22, 50, 0xFF));
            return 0;
        case MSG_INITDIALOG:
            FillTexts();
            // The desktop shows the home-automation firmware's mismatch, when one was reported.
            SendNotifyMessage(GetDesktopWnd(), MSG_VORN_VERSION_NOTICE, 0, 0);
            return 1;
        case MSG_ERASEBKGND:
            PageEraseBackground(hwnd, wParam, lParam);
            return 0;
        case MSG_PAINT:
            PaintPage(hwnd);
            return 0;
        case MSG_LBUTTONDOWN:
            PlayTouchScreenTone();
            return 0;
        case MSG_LBUTTONUP:
            // The page closes on release, not on touch. The close is sent as a notification, so
            // this handler doesn't wait for the dialog to end.
            SendNotifyMessage(hwnd, MSG_CLOSE, 0, 0);
            return 0;
        case MSG_COMMAND:
            if (static_cast<int>(wParam) == IDC_SYSINFO_LICENSE) LicenseAgreement(hwnd);
            return 0;
        case MSG_CLOSE:
            EndDialog(hwnd, 0);
            return 0;
        // The cleanup sits here and not in MSG_CLOSE, so it goes with the window itself.
        case MSG_DESTROY: {
            PageTexts& p = page();
            p.open = false;
            if (p.qrCode.bmBits != nullptr) UnloadBitmap(&p.qrCode);
            // Clearing the bitmap after unloading keeps the next opening from drawing or unloading
            // freed pixels if its own picture doesn't load.
            p.qrCode = BITMAP{};
            WLDeleteWindow(hwnd, IDW_SYSINFO, TYPE_FUNCWIN);
            return 0;
        }
        default:
            return DefaultDialogProc(hwnd, message, wParam, lParam);
    }
}

// The licence text, whole; empty when the file is missing, empty or cannot be read.
std::string ReadLicenseText() {
    // The pointer closes the file on every return; for a file that did not open the deleter isn't
    // called.
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(PF_Path(kLicenseFile).c_str(), "rb"),
                                                     &std::fclose);
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return {};
    const long size = std::ftell(file.get());
    // ftell reports failure as -1, so this test catches an error as well as an empty file. The
    // seek back is needed because the position is still at the end.
    if (size <= 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    // Cuts the string to the bytes really read, so a short read leaves no zero bytes at its end.
    text.resize(std::fread(text.data(), 1, text.size(), file.get()));
    return text;
}

LRESULT LicenseAgreementProc(HWND hwnd, int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case MSG_CREATE: {
            WLCreateNewWindow(hwnd, IDW_LICENSETEXT, TYPE_FUNCWIN);
            CreateButtonCtrl(hwnd, &kLicenseBackRect, IDC_LICENSE_BACK, GetText(kTextBack), 0);
            const std::string text = ReadLicenseText();
            // Without a text no field is created, and the page shows just its title and the back
            // button.
            if (!text.empty()) {
                const HWND field =
                    CreateMLEditCtrlDark(hwnd, &kLicenseTextRect, IDC_LICENSE_TEXT, text.c_str());
                SendMessage(field, EM_SETCARETPOS, 0, 0);  // the text is read from its start
            }
            SetWindowElementAttr(hwnd, WE_BGC_WINDOW, MakeRGBA(14, 22, 50, 0xFF));
            return 0;
        }
        case MSG_ERASEBKGND:
            PageEraseBackground(hwnd, wParam, lParam);
            return 0;
        case MSG_PAINT: {
            const HDC hdc = BeginPaint(hwnd);
            SetBkMode(hdc, BM_TRANSPARENT);
            SetTextColor(hdc, PIXEL_lightwhite);
            DrawTitleBar(hdc, GetText(kTextLicense));
            EndPaint(hwnd, hdc);
            return 0;
        }
        case MSG_COMMAND:
            if (static_cast<int>(wParam) == IDC_LICENSE_BACK) SendNotifyMessage(hwnd, MSG_CLOSE, 0, 0);
            return 0;
        case MSG_CLOSE:
            EndDialog(hwnd, 0);
            return 0;
        case MSG_DESTROY:
            WLDeleteWindow(hwnd, IDW_LICENSETEXT, TYPE_FUNCWIN);
            return 0;
        default:
            return DefaultDialogProc(hwnd, message, wParam, lParam);
    }
}

void LicenseAgreement(HWND parent) {
    RunPageDialog(parent, LicenseAgreementProc, 0);
}

}  // namespace

int SystemInformation(HWND hosting, int, int) {
    PageTexts& p = page();
    // A second call while the page is open does nothing, as another page would overwrite the
    // shared texts, layout and QR bitmap of the first.
    if (p.open) return 0;
    p.open = true;
    RunPageDialog(hosting, SystemInformationProc, 0);
    return 0;
}
