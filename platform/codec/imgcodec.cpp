// platform/codec/imgcodec.cpp
#include "imgcodec.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

#include "instance_table.h"
#include "jpeg_uyvy.h"

// Puts JPEG decoding and encoding behind C-style handles, with one object type serving both
// directions. Create validates the request and hands the object to a shared instance table, which
// owns it until the matching delete. The control, process and delete calls first pass their handle
// through Live, which refuses unknown handles and those of the other direction. Control stores
// settings that process later uses, and a decoder's process records the picture size and sampling
// that control reports. An encoder needs a successful XDM_SETPARAMS before its first process call,
// whereas a decoder can run at full size without one.
struct ImageCodecObject {
    bool encoder = false;
    std::int32_t maxWidth = 0, maxHeight = 0;
    // Decoder.
    JpegUyvyDecoder decoder;
    // Zero is not a scaling option, so a new decoder gives full-size pictures.
    std::int32_t resizeOption = 0;
    // Written only after a successful decode: zero until then, and a failed decode leaves the
    // previous picture's values.
    std::int32_t outWidth = 0, outHeight = 0, decodedChroma = 0;
    // Encoder.
    JpegUyvyEncoder jpegEncoder;
    // Quality 0 marks an encoder that has not been configured yet; XDM_SETPARAMS accepts only 1 to
    // 100.
    std::int32_t inWidth = 0, inHeight = 0, quality = 0;
};

namespace {

InstanceTable<ImageCodecObject>& codecs() {
    // Built on first use and shared by decoders and encoders, which is why Live must also compare
    // the direction.
    static InstanceTable<ImageCodecObject> t;
    return t;
}

ImageCodecObject* Live(ImageCodecObject* h, bool encoder) {
    // The order matters: the table compares pointer values only, so h is dereferenced only once it
    // is known to be live.
    return h != nullptr && codecs().contains(h) && h->encoder == encoder ? h : nullptr;
}

ImageCodecObject* Create(Engine_Handle engine, const char* name, std::string_view want, bool encoder,
                         std::int32_t maxWidth, std::int32_t maxHeight) {
    // The null test on name must come before the comparison, which reads it as a C string.
    if (Engine_isOpen(engine) == 0 || name == nullptr || want != name || maxWidth < 1 || maxHeight < 1)
        return nullptr;
    auto codec = std::make_unique<ImageCodecObject>();
    codec->encoder = encoder;
    codec->maxWidth = maxWidth;
    codec->maxHeight = maxHeight;
    return codecs().add(std::move(codec));
}

void SetBufInfo(XDM_AlgBufInfo& info, std::int32_t in, std::int32_t out) {
    // Clears the whole record first, so entries beyond the single input and output buffer read as
    // zero.
    info = {};
    info.minNumInBufs = 1;
    info.minNumOutBufs = 1;
    info.minInBufSize[0] = in;
    info.minOutBufSize[0] = out;
}

std::int32_t ChromaOf(JpegChroma c) {
    switch (c) {
        case JpegChroma::k420:
            return XDM_YUV_420P;
        case JpegChroma::k422:
            return XDM_YUV_422P;
        case JpegChroma::k444:
            return XDM_YUV_444P;
    }
    return 0;
}

bool HasOneBuffer(const XDM1_BufDesc* d) {
    // The count is tested before descs[0] is read, and a positive bufSize lets callers convert it
    // to an unsigned size without wrapping.
    return d != nullptr && d->numBufs >= 1 && d->descs[0].buf != nullptr && d->descs[0].bufSize > 0;
}

}  // namespace

IMGDEC1_Handle IMGDEC1_create(Engine_Handle engine, const char* name, const IMGDEC1_Params* params) {
    if (params == nullptr || params->forceChromaFormat != XDM_YUV_422ILE) return nullptr;
    return Create(engine, name, "jpegdec", false, params->maxWidth, params->maxHeight);
}

std::int32_t IMGDEC1_control(IMGDEC1_Handle h, std::int32_t cmd, const IMGDEC1_DynamicParams* params,
                             IMGDEC1_Status* status) {
    ImageCodecObject* c = Live(h, false);
    if (c == nullptr || status == nullptr) return XDM_EFAIL;
    switch (cmd) {
        case XDM_SETPARAMS:
            if (params == nullptr) return XDM_EFAIL;
            // The caller's size field tells whether the extended record was passed. With only the
            // base record the option returns to 0, dropping any scale set earlier.
            c->resizeOption = params->size >= static_cast<std::int32_t>(sizeof(IJPEGDEC_DynamicParams))
                                  ? reinterpret_cast<const IJPEGDEC_DynamicParams*>(params)->resizeOption
                                  : 0;
            return XDM_EOK;
        case XDM_GETSTATUS:
        case XDM_GETBUFINFO:
            status->extendedError = 0;
            status->outputHeight = c->outHeight;
            status->outputWidth = c->outWidth;
            status->imageWidth = c->outWidth;
            status->outputChromaFormat = XDM_YUV_422ILE;
            // For a 640 x 480 maximum this asks for 307200 input bytes and 614400 output bytes,
            // UYVY taking two bytes per pixel.
            SetBufInfo(status->bufInfo, c->maxWidth * c->maxHeight, c->maxWidth * c->maxHeight * 2);
            // The extra field is written only when the caller's size covers it; otherwise the
            // write would land past the base record.
            if (status->size >= static_cast<std::int32_t>(sizeof(IJPEGDEC_Status)))
                reinterpret_cast<IJPEGDEC_Status*>(status)->decodedChromaFormat = c->decodedChroma;
            return XDM_EOK;
        default:
            return XDM_EFAIL;
    }
}

std::int32_t IMGDEC1_process(IMGDEC1_Handle h, const XDM1_BufDesc* in, XDM1_BufDesc* out,
                             const IMGDEC1_InArgs* inArgs, IMGDEC1_OutArgs* outArgs) {
    ImageCodecObject* c = Live(h, false);
    if (c == nullptr || !HasOneBuffer(in) || !HasOneBuffer(out) || inArgs == nullptr || inArgs->numBytes <= 0)
        return XDM_EFAIL;
    // A byte count larger than the buffer is cut down: 5000 bytes claimed in a 4096-byte buffer
    // decodes 4096.
    const auto bytes = static_cast<std::size_t>(std::min(inArgs->numBytes, in->descs[0].bufSize));
    // The picture given may not exceed the maximum size the instance was created for.
    const auto room =
        std::min(static_cast<std::size_t>(out->descs[0].bufSize),
                 static_cast<std::size_t>(c->maxWidth) * static_cast<std::size_t>(c->maxHeight) * 2);
    const auto got = c->decoder.decode({in->descs[0].buf, bytes}, JpegResizeOptionScale(c->resizeOption),
                                       {out->descs[0].buf, room});
    // The room limit bounds only the area: with a 640 x 480 maximum, a 960 x 320 picture also
    // takes 614400 bytes and is refused here, after the output was written.
    if (!got || got->width > c->maxWidth || got->height > c->maxHeight) return XDM_EFAIL;
    c->outWidth = got->width;
    c->outHeight = got->height;
    c->decodedChroma = ChromaOf(got->chroma);
    if (outArgs != nullptr) {
        outArgs->extendedError = 0;
        // Reports the whole clamped input as consumed, not the position where the JPEG ended.
        outArgs->bytesConsumed = static_cast<std::int32_t>(bytes);
    }
    return XDM_EOK;
}

void IMGDEC1_delete(IMGDEC1_Handle h) {
    if (Live(h, false) != nullptr) codecs().remove(h);
}

IMGENC1_Handle IMGENC1_create(Engine_Handle engine, const char* name, const IMGENC1_Params* params) {
    if (params == nullptr) return nullptr;
    ImageCodecObject* c = Create(engine, name, "jpegenc", true, params->maxWidth, params->maxHeight);
    if (c != nullptr) {
        // Until XDM_SETPARAMS sets a size, buffer queries answer for the maximum picture.
        c->inWidth = params->maxWidth;
        c->inHeight = params->maxHeight;
    }
    return c;
}

std::int32_t IMGENC1_control(IMGENC1_Handle h, std::int32_t cmd, const IMGENC1_DynamicParams* params,
                             IMGENC1_Status* status) {
    ImageCodecObject* c = Live(h, true);
    if (c == nullptr || status == nullptr) return XDM_EFAIL;
    switch (cmd) {
        case XDM_SETPARAMS:
            // Width must be even because each UYVY group of four bytes holds two pixels.
            // Everything is checked before the first assignment, so a refused call keeps the
            // earlier settings.
            if (params == nullptr || params->inputChromaFormat != XDM_YUV_422ILE || params->inputWidth < 2 ||
                params->inputWidth % 2 != 0 || params->inputWidth > c->maxWidth || params->inputHeight < 1 ||
                params->inputHeight > c->maxHeight || params->qValue < 1 || params->qValue > 100)
                return XDM_EFAIL;
            c->inWidth = params->inputWidth;
            c->inHeight = params->inputHeight;
            c->quality = params->qValue;
            return XDM_EOK;
        case XDM_GETSTATUS:
        case XDM_GETBUFINFO:
            status->extendedError = 0;
            status->totalAU = 0;
            // Sizes follow the current input picture, so query again after changing it.
            SetBufInfo(status->bufInfo, c->inWidth * c->inHeight * 2,
                       static_cast<std::int32_t>(JpegMaxEncodedBytes(c->inWidth, c->inHeight)));
            return XDM_EOK;
        default:
            return XDM_EFAIL;
    }
}

std::int32_t IMGENC1_process(IMGENC1_Handle h, const XDM1_BufDesc* in, XDM1_BufDesc* out,
                             const IMGENC1_InArgs* /*inArgs*/, IMGENC1_OutArgs* outArgs) {
    ImageCodecObject* c = Live(h, true);
    if (c == nullptr || c->quality == 0 || !HasOneBuffer(in) || !HasOneBuffer(out) ||
        in->descs[0].bufSize < c->inWidth * c->inHeight * 2)
        return XDM_EFAIL;
    const std::size_t n =
        c->jpegEncoder.encode(in->descs[0].buf, c->inWidth, c->inHeight, c->inWidth * 2, c->quality,
                              {out->descs[0].buf, static_cast<std::size_t>(out->descs[0].bufSize)});
    // Zero also means the JPEG did not fit the output buffer; outArgs stays untouched on failure.
    if (n == 0) return XDM_EFAIL;
    if (outArgs != nullptr) {
        outArgs->extendedError = 0;
        outArgs->bytesGenerated = static_cast<std::int32_t>(n);
    }
    return XDM_EOK;
}

void IMGENC1_delete(IMGENC1_Handle h) {
    // A null, already deleted or decoder handle is ignored.
    if (Live(h, true) != nullptr) codecs().remove(h);
}
