// platform/root/pf_passing.h — the kernel's passing refusals: what it refuses while the process
// or the system is short of something that comes back (file handles, memory, buffers).
//
// A file, a folder, a device or a socket that one of them kept from opening is most likely fine:
// it must never be taken for a missing or a damaged one. Where such a refusal keeps a start-up
// step from working, it is noted for the calling thread, so that whoever runs the step knows to
// try it again (osa/osa_retry.h) without each step telling why it failed.
#pragma once

// EMFILE, ENFILE, ENOMEM, EAGAIN, ENOBUFS, EINTR.
bool PF_IsPassingRefusal(int error);

// Notes a passing refusal (nothing for any other error) for the calling thread.
void PF_NotePassingRefusal(int error);
// The last passing refusal noted for the calling thread since the last take, forgotten; 0 for none.
int PF_TakePassingRefusal();
