// osa/osa_mutex.cpp
#include "osa_mutex.h"

#include <cerrno>

namespace {

// The pthread mutex types by the library's type codes.
constexpr int kMutexTypes[] = {PTHREAD_MUTEX_DEFAULT, PTHREAD_MUTEX_ERRORCHECK, PTHREAD_MUTEX_RECURSIVE};

}  // namespace

int OSA_mutexCreate(OSA_MutexHndl* m) {
    return m == nullptr ? EINVAL : pthread_mutex_init(m, nullptr);
}

// The range check has to come first because type indexes kMutexTypes directly, so 2 picks
// PTHREAD_MUTEX_RECURSIVE and 3 would read past the table.
int OSA_mutexCreateEx(OSA_MutexHndl* m, int type) {
    if (m == nullptr || type < 0 || type > 2) return -1;
    pthread_mutexattr_t attr;
    int rc = pthread_mutexattr_init(&attr);
    rc |= pthread_mutexattr_settype(&attr, kMutexTypes[type]);
    rc |= pthread_mutex_init(m, &attr);
    rc |= pthread_mutexattr_destroy(&attr);
    return rc;
}

int OSA_mutexDelete(OSA_MutexHndl* m) {
    if (m != nullptr) pthread_mutex_destroy(m);
    return 0;
}

int OSA_mutexLock(OSA_MutexHndl* m) {
    return m == nullptr ? EINVAL : pthread_mutex_lock(m);
}

int OSA_mutexUnlock(OSA_MutexHndl* m) {
    return m == nullptr ? EINVAL : pthread_mutex_unlock(m);
}

// Never blocks. A return of 1 leaves the mutex held, so the caller owes one OSA_mutexUnlock; 0
// leaves nothing to undo. A recursive mutex the caller already holds gives 1 again and needs a
// further unlock.
int OSA_mutexLockEx(OSA_MutexHndl* m) {
    return m != nullptr && pthread_mutex_trylock(m) == 0 ? 1 : 0;
}
