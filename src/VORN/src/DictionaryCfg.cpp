// src/VORN/src/DictionaryCfg.cpp — the security dictionary in its least form until it is built:
// nothing is loaded.
#include "DictionaryCfg.h"

int DictionaryCfgInit() {
    return 0;
}

void DictionaryCfgDeInit() {}
