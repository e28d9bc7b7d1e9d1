// media/video.h — the video module: which video channels are open, the picture geometry, the
// shared resizer, the capture input (VI) and display output (VO), the live preview thread, the
// snapshot hand-over, the freeze of the shown picture and the black backup frame.
#pragma once
#include <atomic>
#include <chrono>
#include <memory>

#include "_Framecopy.h"
#include "display.h"
#include "osa_buf.h"

// Bits of the open-module mask.
constexpr int VIDEO_MODULE_VI = 1;
constexpr int VIDEO_MODULE_VENC = 2;
constexpr int VIDEO_MODULE_VDEC = 4;
constexpr int VIDEO_MODULE_VO = 8;

// Preview types of TI_MPI_VO_Start / TI_MPI_VO_Stop.
constexpr int VIDEO_PREVIEW_TYPE_VI = 0;    // captured video to the display
constexpr int VIDEO_PREVIEW_TYPE_VDEC = 1;  // decoded video to the display

struct VIDEO_AREA_S {
    int colorSpace, x, y, width, height, lineLength;
};
struct VIDEO_GEOMETRY_S {
    VIDEO_AREA_S stCapture, stPicture, stDisplay;
};

void Init_Video_Mutex();    // once, before anything else of the module
int Video_GetColorSpace();  // the captured frames' pixel layout: ColorSpace_UYVY
void Video_SetGeometry(int x, int y, int w, int h);
void Video_SetDisplayRect(int x, int y, int w, int h);
int Video_GetDisplayRect(int* x, int* y, int* w, int* h, int* lineLength);  // 0; -1 for a null output
int Video_CheckModule(int bit);  // 0 when the bit is set, -1 when not
int Video_GetModuleMask();       // 0: no video channel open
// For the channels of other modules: true when the bit was clear and is now set.
bool Video_TakeModule(int bit);
void Video_ReleaseModule(int bit);

// The shared resizer: counted opens; every resize is serialised.
int TI_MPI_RSZ_Open();
int TI_MPI_RSZ_Close();
int TI_MPI_RSZ_Execute(OSA_BUFFER_S* src, OSA_BUFFER_S* dst, int mode);  // mode 1: one field

int TI_MPI_VI_Open();
int TI_MPI_VI_Close();
int TI_MPI_VI_SetControl(int kind, int value);  // -1 while the input is closed
// Copies a 640 x 480 UYVY frame into a free buffer of the VI frame table (waits up to 100 ms)
// and queues it as full; 0, or -1 while the input is closed or no buffer came free.
int TI_MPI_VI_PutFrame(OSA_BUFFER_S* frame);
// Takes a full VI frame (up to timeoutMs); null when none came or the input is closed.
OSA_BUFFER_S* Video_ViGetFull(int* id, int timeoutMs);
void Video_ViPutEmpty(int id);
// Waits up to 1 s for one 640 x 480 UYVY frame of the running preview (buf holds 614,400 bytes)
// whose picture was taken after the call.
int TI_MPI_VI_GetData(OSA_BUFFER_S* buf);
// The same for a picture taken at `asked` or later; -1 at once, or as soon as it happens, when
// the live picture changes hands after `asked` (a frame then may show the new owner).
int Video_GetPictureTakenAfter(OSA_BUFFER_S* buf, std::chrono::steady_clock::time_point asked);
// The live picture is another's from now on (a door call taken over by another caller).
void Video_PictureChangesHands();

// The module's worker slots, one thread each; a worker runs until its stop flag turns 1.
constexpr int VIDEO_TASK_VI2BUF = 0;   // captured frames into the VI frame table
constexpr int VIDEO_TASK_DISPLAY = 1;  // the live or the decoded preview
constexpr int VIDEO_TASK_VENC = 2;
constexpr int VIDEO_TASK_VDEC = 3;
constexpr int VIDEO_TASK_COUNT = 4;
using VIDEO_TASK_FN = void (*)(const std::atomic<int>& stop);
int Video_TaskStart(int slot, VIDEO_TASK_FN body);  // 0; -1 while the slot runs or without a thread
int Video_TaskStop(int slot);  // stops and joins; 0, -1 when nothing ran (or from the worker itself)

// Each captured frame scaled (one field) into a free buffer of the VI frame table, queued full.
void video_TskVi2Buf(const std::atomic<int>& stop);

int TI_MPI_VO_Open();
int TI_MPI_VO_Close();
Display_Handle TI_MPI_VO_GetHandle();
// Starts the preview's threads: the display slot's, and for decoded video the decoder slot's
// too. 0; -1 for another type, while the display slot runs, or without a thread.
int TI_MPI_VO_Start(int previewType);
int TI_MPI_VO_Stop(int previewType);  // joins: never from the display thread itself
// Copies the source's window to the display window's place in one display buffer and shows it;
// a buffer last used for a window of another size is blacked first. The copier is configured
// on its first use. 0, -1 when no display buffer came or the copy failed.
int Video_ShowInWindow(OSA_BUFFER_S* src, const VIDEO_AREA_S& window, Framecopy_Handle copier,
                       bool* configured);
void TI_MPI_VO_Freeze();
void TI_MPI_VO_Unfreeze();
int TI_MPI_VO_IsFrozen();

void TI_MPI_Set_DisplayBak();           // a black 800 x 480 UYVY frame
OSA_BUFFER_S* TI_MPI_Get_DisplayBak();  // null while there is none
void TI_MPI_Free_DisplayBak();

// A contiguous frame buffer; size 0 means the frame size of the colour space.
OSA_BUFFER_S* Video_BufferCreate(int colorSpace, int width, int height, int size);
// A table of `count` contiguous buffers of `size` bytes holding 640 x 480 pictures of the colour
// space, all on the empty queue; 0, or -1 (the table cleared).
int Video_PictureTableAlloc(OSA_BUFTAB_S* tab, int count, int size, int colorSpace = ColorSpace_UYVY);
void Video_BufferDelete(OSA_BUFFER_S* buf);
struct VideoBufferDeleter {
    void operator()(OSA_BUFFER_S* buf) const { Video_BufferDelete(buf); }
};
using VideoFrame = std::unique_ptr<OSA_BUFFER_S, VideoBufferDeleter>;

int VideoStd_getResolution(int videoStd, int* width, int* height);  // 0, or -1 for an unknown code

// The snapshot request flag and the hand-over of one frame to the requester.
int GetVidataFlag();
void set_GetVidataFlag();
void clr_GetVidataFlag();
// A frame the capture delivered while a request is open, taken at `taken`: the capture is alive.
// Whether the request takes it; if so the frame is being prepared for it until Video_SnapFrameDone.
// The request waits while frames keep coming and fails once none came for a second.
bool Video_SnapFrameArrived(std::chrono::steady_clock::time_point taken);
// The frame it took was handed over, held back by a freeze (the request waits on), or `refused`
// (the request's buffer cannot take it): then the request fails.
void Video_SnapFrameDone(bool refused);
// Hands a frame whose picture was taken at `taken` to the waiting request: 0; -1 without one, or
// for a picture older than the request.
int Video_CopySnapFrame(OSA_BUFFER_S* src, std::chrono::steady_clock::time_point taken);
