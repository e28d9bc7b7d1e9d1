// The video decoder's first-packet check on any packet (the check reads the packet's first
// bytes, whatever its length), and the channel that drops what a stream without its header
// sends.
#include <cstdint>
#include <cstdlib>

#include "decode.h"
#include "encode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int length = static_cast<int>(size);
    if (TI_MPI_CHK_H264_SPS(data, length) == 0 && size < 5) std::abort();
    if (TI_MPI_CHK_MEPG4_VOL(data, length) == 0 && size < 4) std::abort();
    // With the decoder channel closed the packet is checked and dropped.
    TI_MPI_VDEC_SendStream(data, length);
    return 0;
}
