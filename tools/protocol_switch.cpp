// tools/protocol_switch.cpp — for scripts/run, which starts the station without probing the bus:
// takes the protocol of this run as protocol_probe takes the one it decided. When the root's last
// run had the other protocol, it stores the new one and deletes what depends on the protocol, as
// the unit does, and says so on standard error; a root without a record (new, or kept from before
// records were kept), or with one that cannot be read, only gets one, and keeps its data.
//
// Usage: protocol_switch 0|1   (0 Vallorn, 1 Keltix; VALLORN_ROOT names the device root).
// Exit status 0, or 2 for a wrong argument.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "pf_root.h"
#include "probe_protocol.h"
#include "probe_vote.h"

int main(int argc, char** argv) {
    PF_RequireRoot();
    if (argc != 2 || (std::strcmp(argv[1], "0") != 0 && std::strcmp(argv[1], "1") != 0)) {
        std::fprintf(stderr, "usage: protocol_switch 0|1 (0 Vallorn, 1 Keltix)\n");
        return 2;
    }
    const bool keltix = argv[1][0] == '1';
    const int type = keltix ? SYSTEM_TYPE_KELTIX : SYSTEM_TYPE_VALLORN;
    const std::string appDir = PF_AppDir();
    if (appDir.empty() || chdir(appDir.c_str()) != 0) {
        std::perror("protocol_switch: application folder");
        return 1;
    }
    const int stored = ReadSystemProtocolVersion();
    if (stored == type) return 0;
    if (WriteSystemProtocolVersion(type) != 1) {
        std::fprintf(stderr, "protocol_switch: cannot record the protocol in %s.__protocol\n",
                     appDir.c_str());
        return 1;
    }
    if (stored != SYSTEM_TYPE_VALLORN && stored != SYSTEM_TYPE_KELTIX) return 0;
    DeleteProtocolData();
    std::fprintf(stderr,
                 "scripts/run: the root's last run spoke %s, this one speaks %s: as the unit does when its "
                 "protocol changes, its settings (system.cfg), boot count, call-out list and user data "
                 "(call records, snapshots, voice messages, lists) were deleted\n",
                 keltix ? "Vallorn" : "Keltix", keltix ? "Keltix" : "Vallorn");
    return 0;
}
