// config/cfgResource.h — where the controls find their skins ("default.cfg") and the station
// its tones (the "ring/" folder of the application's folder).
#pragma once

// The kinds of an incoming call; each rings with the tone its ring-tone setting chose.
enum RING_KIND_E : unsigned int {
    RING_KIND_BUILD = 0,
    RING_KIND_PERIMETER = 1,
    RING_KIND_MANAGER = 2,
    RING_KIND_OUTERCOM = 3,
    RING_KIND_SECONDCALL = 5,
    RING_KIND_INTERCOM = 6,
};

// One key of "default.cfg". 1 when found and copied (at most len - 1 characters and a
// terminator); 0 for a null or empty argument, a length below 1, or a missing file, section
// or key (the buffer is then left as it was).
int GetValueFromDefaultCfg(const char* section, const char* key, char* value, int len);
int SetValueToDefaultCfg(const char* section, const char* key, const char* value);  // 1, or 0

// The key name with the digit of the colour style appended ("bt_bgbmpfile", 1 gives
// "bt_bgbmpfile1"), in a buffer of the calling thread that its next call overwrites; null for
// a null key.
const char* GetStyleKeyName(const char* key, int style);

// Writes work directory + folder + file into the 256-byte buffer (cut to 255 characters),
// creating the folder when it is missing.
void MakeRingFilePath(char* path, const char* folder, const char* file);
// The full path of a tone ("ring/" + its file); an index without a file of its own gives the
// default tone "Tinkerbell.wav". The buffer belongs to the calling thread; its next call overwrites it.
const char* GetRingToneFilePath(int tone);
// Copies the path of the tone chosen for a ring kind (tone 0 for other kinds) into a 256-byte
// buffer; 0, or -1 for a null buffer.
int GetCallRingToneFilePath(unsigned int kind, char* path);
