// src/uart/bus_frame_log.h — the bus link's frame log on the console, and the count of the
// datagrams the station's local ports drop (the bus link's and the home-automation link's).
//
// Lines are written by a logger thread of their own, in the order they were logged, so that a
// slow console (a serial line, a full pipe) never holds up the thread that logs: the receive
// thread acknowledges the next frame whatever the console does. The queue is bounded: a frame
// logged while it is full is not logged, and the logger says how many were left out where they
// would have been ("[bus] N frames not logged: the console is slow"). Datagrams of other
// programs are counted in the same way, and said at most once a second.
#pragma once
#include <netinet/in.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>

// Queues a frame's lines: one readable "[bus] sent|recv ..." line per data frame; when verbose,
// every frame also as "\n[time =%u],<direction> data(%02d): [ " then the bytes, "]". The
// direction is "uartrecv" or "uartsend"; the time and the protocol are taken at the call.
void LogBusFrame(const char* direction, std::span<const std::uint8_t> bytes);

// Queues "[bus] send failed (W of N bytes written: <why>): <frame>", W the count written and
// `error` the errno of a write that wrote nothing.
void LogBusSendFailure(std::span<const std::uint8_t> frame, ssize_t written, int error);

// Counts a datagram that the receive loop of local port `port` dropped because it came from
// `from`, another program: the first after a quiet second is said at once ("port P: datagram
// from A:N dropped, not from the station"), those that follow within the second in one line per
// port once it is over ("port P: K datagrams dropped, not from the station (the last from A:N)").
void LogForeignDatagram(int port, const sockaddr_in& from);

// Waits until every line queued before the call is written and flushed, the counts of foreign
// datagrams said at once.
void AwaitBusFrameLogWritten();

// How many frames the queue holds at most.
constexpr std::size_t kBusFrameLogLines = 128;
