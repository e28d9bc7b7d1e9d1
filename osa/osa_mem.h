// osa/osa_mem.h — tracked memory: every live block is in one table, so that releasing a block
// that was never handed out stops the program at once.
#pragma once

void InitMemManage();
int DeInitMemManage();                               // the destroy result
void* MemMalloc(int size);                           // null for size 0 or when memory is exhausted
void MemFree(void* p);                               // null: nothing; a foreign pointer: assertion
int MemCopy(void* dst, const void* src, int len);    // 1, or 0 for null pointers or len 0
int MemSet(void* p, int value, int len);             // 1, or 0 for null or len 0
int GetMemInfo(int* total, int* used, int* free);    // 1, or 0 (outputs 0)
