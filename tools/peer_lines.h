// tools/peer_lines.h — the typed lines of the played peers (bus_peer, ha_peer): their words, and
// whole lines out of what a read of the terminal brings.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The words of a line, split at blanks, tabs, CR and LF.
std::vector<std::string_view> PeerWords(std::string_view line);

// A typed line or word as the peer shows it back: control and other unprintable bytes as "?",
// and only its first 60 characters, then "...", so that what was pasted by mistake stays one
// readable line.
std::string PeerEcho(std::string_view typed);

// Reads what is there on `fd` and hands each whole line (without its "\n") to `onLine`; a line's
// start waits in `partial` for its end. False once the input has ended (end of file or error).
bool ReadPeerLines(int fd, std::string& partial, const std::function<void(const std::string&)>& onLine);
