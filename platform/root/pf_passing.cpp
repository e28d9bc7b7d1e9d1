// platform/root/pf_passing.cpp
#include "pf_passing.h"

#include <cerrno>

namespace {
thread_local int tNoted = 0;
}  // namespace

bool PF_IsPassingRefusal(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM || error == EAGAIN || error == ENOBUFS ||
           error == EINTR;
}

void PF_NotePassingRefusal(int error) {
    // Any other error leaves an earlier note standing, so a later failure of another kind does not
    // hide that a passing refusal occurred.
    if (PF_IsPassingRefusal(error)) tNoted = error;
}

int PF_TakePassingRefusal() {
    const int noted = tNoted;
    tNoted = 0;
    return noted;
}
