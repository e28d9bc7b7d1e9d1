// tools/probe_protocol.h — the protocol the unit ran last, kept in "./.__protocol" of the
// application's folder, and the data that depends on it. protocol_probe keeps them at boot;
// protocol_switch does the same for scripts/run, which starts the station without probing.
#pragma once

// The stored system type (SYSTEM_TYPE_VALLORN or SYSTEM_TYPE_KELTIX, or what else the record
// says), -1 when there is no record, PROTOCOL_RECORD_UNREADABLE when there is one that cannot be
// read: it tells nothing of the protocol last run, and is moved aside (one log line) or, where it
// cannot be, left as it is.
constexpr int PROTOCOL_RECORD_UNREADABLE = -2;
int ReadSystemProtocolVersion();
// Replaces the record with the 32-byte record of the type; 1 written, -1 when it cannot (also
// over a record that could neither be read nor be moved aside).
int WriteSystemProtocolVersion(int type);
// Deletes what depends on the protocol: the settings, the boot count, the call-out list and the
// user data.
void DeleteProtocolData();
