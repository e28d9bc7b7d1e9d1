// platform/root/pf_library.h — a shared library the process opens only once it needs it.
//
// A stand-in that sits on a large library (the video codecs, the desktop window) opens it on
// first use, so that a station that never needs it neither loads it nor links it at its start.
#pragma once

// The library by its file name (a soname, "libSDL2-2.0.so.0"), opened on the first call and kept
// for the rest of the process; null when it cannot be loaded (the loader's reason printed once).
void* PF_OpenLibrary(const char* soname);

// The library's function `name`, as a pointer of the type its header declares; null when the
// library or the function is missing.
void* PF_LibraryFunction(void* library, const char* name);

// Sets `function` to the function `name` of `library`; false when it is missing.
template <class Function>
bool PF_FindFunction(Function*& function, void* library, const char* name) {
    function = reinterpret_cast<Function*>(PF_LibraryFunction(library, name));
    return function != nullptr;
}
