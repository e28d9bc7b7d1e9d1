// platform/codec/engine.h — the codec engine: the server on which codec instances are created,
// and the buffer descriptors and control commands that every codec interface shares.
//
// Our own small layer with the call shapes the media layer uses; codecs run on the host.
#pragma once
#include <cstdint>

struct Engine_Object;
using Engine_Handle = Engine_Object*;
using Engine_Error = int;
constexpr Engine_Error Engine_EOK = 0;
constexpr Engine_Error Engine_ENOTFOUND = 1;  // no server of that name

// The one codec server of the unit.
inline constexpr const char* kEngineServerName = "alg_server";

// Opens the codec server `name` ("alg_server"); attrs may be null. The handle, or null with
// *ec (when given) set.
Engine_Handle Engine_open(const char* name, const void* attrs, Engine_Error* ec);
// Closes a handle from Engine_open; null is ignored.
void Engine_close(Engine_Handle engine);
// 1 while the handle is open.
int Engine_isOpen(Engine_Handle engine);

// Results of the codecs' create, control and process calls.
constexpr std::int32_t XDM_EOK = 0;
constexpr std::int32_t XDM_EFAIL = -1;

// Control commands.
constexpr std::int32_t XDM_GETSTATUS = 0;
constexpr std::int32_t XDM_SETPARAMS = 1;
constexpr std::int32_t XDM_RESET = 2;
constexpr std::int32_t XDM_GETBUFINFO = 5;

constexpr int XDM_MAX_IO_BUFFERS = 16;

struct XDM1_SingleBufDesc {
    std::uint8_t* buf;
    std::int32_t bufSize;
};

struct XDM1_BufDesc {
    std::int32_t numBufs;
    XDM1_SingleBufDesc descs[XDM_MAX_IO_BUFFERS];
};

// The buffers a codec instance needs, as XDM_GETBUFINFO reports them.
struct XDM_AlgBufInfo {
    std::int32_t minNumInBufs;
    std::int32_t minNumOutBufs;
    std::int32_t minInBufSize[XDM_MAX_IO_BUFFERS];
    std::int32_t minOutBufSize[XDM_MAX_IO_BUFFERS];
};
