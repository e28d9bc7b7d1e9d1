// tests/src/callhistory/jpeg_decoding.h — the media layer's JPEG decoder for a test that decodes
// snapshots in process: the contiguous memory, the codec engine and the decoder's buffers, and
// the same taken down again.
#pragma once
#include <gtest/gtest.h>

#include "cmem.h"
#include "codec_engine.h"
#include "engine.h"
#include "image.h"
#include "video.h"

namespace chtest {

inline void StartJpegDecoding(int maxWidth, int maxHeight) {
    CMEM_init();
    Init_Video_Mutex();
    Media_SetEngine(Engine_open(kEngineServerName, nullptr, nullptr));
    ASSERT_EQ(JpegDec_Init(maxWidth, maxHeight), 0);
}

inline void StopJpegDecoding() {
    JpegDec_DeInit();
    Engine_close(Media_GetEngine());
    Media_SetEngine(nullptr);
    CMEM_exit();
}

}  // namespace chtest
