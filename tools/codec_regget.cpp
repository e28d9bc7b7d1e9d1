// tools/codec_regget.cpp — reads one register of the CX20707 codec:
//   codec_regget 0xXXXX(addr)
#include <cstdio>

#include "board_ioctl.h"
#include "codec_reg.h"
#include "pf_root.h"

// Checks for root first, then the argument, and only then touches the codec.
int main(int argc, char** argv) {
    PF_RequireRoot();
    if (argc != 2) {
        std::puts("\nInput format should be  \"codec_regget 0xXXXX(addr)\", please check!");
        return kCodecRegFailed;
    }
    const auto address = CodecRegAddress(argv[1]);
    if (!address) return kCodecRegFailed;
    // The request takes the address in this word and leaves the register's value in its low byte,
    // so the printout below takes the address from `address`.
    std::uint32_t word = *address;
    if (!CodecRegRequest(CX20707_IOC_READREG, &word, "failed to read!\n")) return kCodecRegFailed;
    std::printf("\nCX20707 read reg 0x%04x=0x%02x\n", static_cast<unsigned>(*address),
                static_cast<unsigned>(word & 0xFF));
    return 0;
}
