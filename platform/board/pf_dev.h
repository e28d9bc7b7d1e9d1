// platform/board/pf_dev.h — the device calls of the station's driver modules.
//
// These stand in for open/read/write/ioctl/mmap/close on the unit's device nodes. Under a
// device root a registered simulated driver answers them; any other node (a FIFO, the link to
// a pseudo-terminal) is the root's file; on the unit they are the system calls themselves.
// Descriptors are real ones, so select() and close-on-exec behave as usual.
#pragma once
#include <sys/types.h>

#include <cstddef>

int PF_DevOpen(const char* unitPath, int flags);  // descriptor, or -1 with errno (a passing refusal noted)
ssize_t PF_DevRead(int fd, void* buf, std::size_t n);
ssize_t PF_DevWrite(int fd, const void* buf, std::size_t n);
int PF_DevIoctl(int fd, unsigned long request, void* arg);
void* PF_DevMmap(void* addr, std::size_t length, int prot, int flags, int fd, off_t offset);  // MAP_FAILED on error
int PF_DevMunmap(int fd, void* addr, std::size_t length);
int PF_DevClose(int fd);

// 1 when the device node exists for this unit (a simulated node under a root), else 0.
int PF_DevExists(const char* unitPath);
