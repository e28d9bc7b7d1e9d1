// osa/record_files.h — the record stores' files on the flash: read whole and replaced whole. A
// damaged one is kept aside (PF_KeepFileAside) before it is written over; one that cannot be
// read is moved aside before its store starts anew, and never written over; one that cannot be
// read for now is left as it is. And the stores held in memory, which forget what Clear all data
// erased.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What a store finds of its file when it loads it.
enum class RecordFileState {
    Read,      // the bytes are the file's start
    New,       // no file, or one that could not be read and is now kept aside (one log line
               // said so): the store starts empty and writes its file anew
    Unusable,  // a file that could not be read, nor be kept aside, or that could not be read for
               // now (PF_StoredRead::Unavailable); one log line said so. It is left as it is, and
               // RecordFileWrite refuses to write over it
};
struct RecordFileContent {
    RecordFileState state = RecordFileState::New;
    std::vector<std::uint8_t> bytes;
    bool unreadable = false;  // a file was there that could not be read (New or Unusable)
};
// Loads a store's file (a unit path) whose largest intact form is `most` bytes: at most one byte
// more, so that a longer file shows as damaged and is never read further whatever it grew to.
RecordFileContent RecordFileLoad(const std::string& path, std::size_t most);
// Before a file its store did not find intact is written anew with what it held intact: keeps
// it aside, its first `most` bytes (PF_KeepFileAside). True when the rewrite may go ahead: the
// file was kept, or it was empty (a new file) and holds nothing to keep.
bool RecordFileSetAside(const std::string& path, std::size_t length, std::size_t most);
// Replaces the file (made PF_STORED_FILE_MODE, its folder made when missing) so that a power cut
// leaves the old or the new one; false (with a log line) when it cannot be written, and false
// without one for the file of a load that found it Unusable.
bool RecordFileWrite(const std::string& path, std::string_view bytes);
// Removes a store's file as the store forgets what it held: its next write makes a new one, even
// where its load had found the file Unusable. True when no file is left.
bool RecordFileRemove(const std::string& path);

// Clear all data erases the stores' files; each store held in memory registers how it forgets
// what it held, so that it then starts empty as after a restart and writes nothing cleared back.
// A forget empties its store under the store's own lock, removes its files (RecordFileRemove)
// and leaves the store in use. `owner` names the store: one entry each, however often it
// registers.
void RecordStoreRegister(const void* owner, std::function<void()> forget);
// Takes a store out of the registry, as it is de-initialised.
void RecordStoreUnregister(const void* owner);
// Every registered store forgets, in the order they registered. The station runs it on the GUI
// thread, where the stores' pages run.
void RecordStoresForget();
