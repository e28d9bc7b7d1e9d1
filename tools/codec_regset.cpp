// tools/codec_regset.cpp — writes one register of the CX20707 codec:
//   codec_regset 0xXXXX(addr) 0xXX(val)
#include <cstdio>

#include "board_ioctl.h"
#include "codec_reg.h"
#include "pf_root.h"

// Both arguments are parsed before the device is opened, so a bad value writes nothing.
int main(int argc, char** argv) {
    PF_RequireRoot();
    if (argc != 3) {
        std::puts("\nInput format should be  \"codec_regset 0xXXXX(addr) 0xXX(val) \", please check!");
        return kCodecRegFailed;
    }
    const auto address = CodecRegAddress(argv[1]);
    if (!address) return kCodecRegFailed;
    const auto value = CodecRegValue(argv[2]);
    if (!value) return kCodecRegFailed;
    // The address fills the upper 16 bits and the value the lowest 8: 0x1234 and 0x5A give
    // 0x1234005A. The parsers' fixed digit counts keep the two from overlapping.
    std::uint32_t word = *address << 16 | *value;
    if (!CodecRegRequest(CX20707_IOC_WRITEREG, &word, "failed to write!\n")) return kCodecRegFailed;
    std::printf("\nCX20707 write 0x%02x to reg 0x%04x\n", static_cast<unsigned>(*value),
                static_cast<unsigned>(*address));
    return 0;
}
