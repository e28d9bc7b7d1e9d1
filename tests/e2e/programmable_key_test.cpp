// The Keltix programmable key end to end: its choice stored in the configuration on the device
// root, the key pressed on the key FIFO, and what the station then does on the bus and screen.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "gui_picture.h"
#include "miscellan.h"
#include "station_on_bus.h"

using namespace std::chrono_literals;

namespace {

using callwintest::KeltixIntercom;
using callwintest::StationOnBus;
using callwintest::StatusIcon;

constexpr int kActuatorIconX = 679;  // the status bar's sign of a switched actuator

std::string Programmed(int index) {
    return "[CustomKey]\nindex=" + std::to_string(index) + "\n";
}

// The desktop was handed the released programmable key.
const std::string kKeyReachedDesktop =
    "[desktop] msg=" + std::to_string(MSG_KEYUP) + " wParam=" + std::to_string(KEY_OPENLIGHT) + " ";

class KeyCallsTheGuardUnit : public KeltixIntercom {
protected:
    void SetUp() override {
        root_.write("/usr/app/system.cfg", Programmed(1));  // "Call Guard Unit"
        KeltixIntercom::SetUp();
    }
};

TEST_F(KeyCallsTheGuardUnit, TheCallOutWindowOpensAndTheRequestGoesToTheGuardUnits) {
    Key(STATION_KEY_LIGHT);
    ASSERT_TRUE(WaitOrder(10)) << app_->output();
    const CALL_MSG_EX_S request = LastOrder(10);
    EXPECT_EQ(request.dstaddr, (std::array<std::uint8_t, 3>{0x00, 0x11, 0xFF})) << "every guard unit";
    EXPECT_EQ(request.srcaddr, kOwn);
    EXPECT_EQ(DataOf(request), (Bytes{1, 0x15}));
    // The guard units are busy: the notice stays over the window titled "Guard Unit", the same
    // window the start page's button opens.
    bus_->send(SimBus::KeltixFrame(138, kOwn, request.dstaddr, request.frameid, {0, 1}));
    ASSERT_TRUE(Said("[callwin 9] msg=4049 wParam=8 lParam=2")) << app_->output();
    ShotLike(std::string(CALLWIN_REF_DIR) + "/callout_busy_guard_keltix", Page, kPageHeight, 600);
}

// A stored choice that names no row of the lists as they are now.
struct StaleChoice {
    const char* name;
    const char* list;  // the one list file on the root
    int entries;
    int index;
};

// CTest lists each case by its name instead of its bytes.
void PrintTo(const StaleChoice& c, std::ostream* os) {
    *os << c.name;
}

class KeyNamingNoRow : public StationOnBus, public testing::WithParamInterface<StaleChoice> {
protected:
    KeyNamingNoRow() : StationOnBus(true) {}
    void SetUp() override {
        std::vector<std::string> entries;
        for (int i = 0; i < GetParam().entries; ++i) entries.push_back(ListEntry(i + 5, 0));
        root_.write(GetParam().list, ListFile(entries));
        root_.write("/usr/app/system.cfg", Programmed(GetParam().index));
        StationOnBus::SetUp();
    }
    // The station's orders to other devices since the bus was last cleared (order 0 carries the
    // bus interface's own commands).
    std::vector<int> Orders() const {
        std::vector<int> orders;
        for (const auto& f : bus_->dataFrames())
            if (!f.isAck() && OrderOf(f) > 0) orders.push_back(OrderOf(f));
        return orders;
    }
};

TEST_P(KeyNamingNoRow, DoesNothingAndTheStationStillTakesADoorCall) {
    const auto unlit = StatusIcon(Shot(), kActuatorIconX);
    bus_->clear();
    Key(STATION_KEY_LIGHT);
    ASSERT_TRUE(Said(kKeyReachedDesktop)) << app_->output();
    // The desktop takes its messages in turn: the key has been dealt with before the call arrives.
    Ring();
    ASSERT_TRUE(Said("[callwin 7] msg=4049 wParam=7")) << app_->output();
    EXPECT_EQ(Orders(), (std::vector<int>{129})) << "only the answer to the door call\n" << app_->output();
    EXPECT_EQ(StatusIcon(Shot(), kActuatorIconX), unlit) << "no actuator switched";
}

INSTANTIATE_TEST_SUITE_P(
    Keltix, KeyNamingNoRow,
    testing::Values(
        // Rows: second lock, guard unit, two intercom entries, "None"; 5 is past them.
        StaleChoice{"PastTheIntercomList", "/usr/mnt/userdata/call_out_list.dat", 2, 5},
        // Stored for the third of three actuators; the list now holds one: "None" is row 3.
        StaleChoice{"PastTheShrunkActuatorList", "/usr/mnt/userdata/relay_list.dat", 1, 4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
