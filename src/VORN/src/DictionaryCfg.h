// src/VORN/src/DictionaryCfg.h — the security dictionary of the home-automation system.
#pragma once

int DictionaryCfgInit();  // opens or creates the dictionary file and loads it; 0, or -1
void DictionaryCfgDeInit();
