// src/VORN/src/uart0.h — the home-automation serial link on /dev/ttyS0: the port, the receive
// thread that checks and answers the module's frames and hands them to the receive task, the
// send thread that frames the queued commands and waits for their acknowledgements, and the
// configuration state of the link.
//
// Commands reach the send thread as 64-byte datagrams on the send-queue port (5166) and frames
// reach the receive task as 512-byte datagrams on its port (5168). Both sockets are bound to
// 127.0.0.1 and take a datagram only when it was sent through themselves (from 127.0.0.1 and
// their own port), so no other process can queue a command or forge a frame: another process's
// datagram is dropped and counted as the bus ports count theirs (LogForeignDatagram).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int UART0_SEND_PORT = 5166;
constexpr int VORN_RECV_PORT = 5168;
constexpr std::size_t VORN_CMD_PACKET_LEN = 64;  // type, length (big-endian), payload, zeros
constexpr std::size_t VORN_CMD_MAX_PAYLOAD = 60;
constexpr std::size_t VORN_RECV_PACKET_LEN = 512;  // the frame, then zeros

constexpr int VORN_CFG_STARTING = 0;
constexpr int VORN_CFG_DOWNLOAD = 1;
constexpr int VORN_CFG_RUNNING = 2;

// Brings the link up (InitUart0) at application start-up; ends the process with status 1 when
// a thread cannot be made. 0.
int StartUart0();
// Opens and configures the port, binds the send queue, starts the receive thread (SCHED_FIFO
// 50) and the send thread (49), both with 64 KB stacks. A port that cannot be opened is said
// once and tried again by the receive thread until it opens; meanwhile every command fails as on
// a silent line. A send queue's port another program holds is named and bound by the send thread
// once it is free; meanwhile every command fails. Once the line or the queue comes late, the
// module is asked for its configuration. 0 when up (or already up); -2 when a thread cannot be
// made (printed; nothing is left open).
int InitUart0();
// Stops both threads (run flags and a wake-up; nothing is cancelled), joins them and closes
// the port and the send queue. Nothing when the link is down.
void DeInitUart0();

// Queues one command: n bytes (type, length high, length low, payload) padded to 64. 0 when the
// datagram went out whole; -1 for missing data, n of 64 or more, or the link down.
int SendDataToUart0Queue(const std::uint8_t* data, int n);

// The send queue's socket (port 5166) alone, without the port and the threads: InitUart0 makes
// it, and a test that only looks at what is queued. 0 when bound, -1 when another program holds
// the port (printed: a running link's send thread binds it once it is free).
int InitUart0Socket();
void CloseUart0Socket();
// Waits up to timeoutMs for the next queued command. 64 with the datagram in `out`; 0 when one
// of another size or sender came (and was dropped); -1 when none came or there is no socket.
int ReceiveUart0QueuePacket(std::uint8_t (&out)[VORN_CMD_PACKET_LEN], int timeoutMs);

// The receive task's socket (port 5168): 0 when bound, -1 when another program holds the port
// (printed). Until it is bound, the module's frames are answered busy.
int InitVORNSocket();
// Until the receive task's socket is bound (true), binding it once another program frees the
// port, or stopFd is readable (false).
bool AwaitVORNSocket(int stopFd);
void CloseVORNSocket();
// Forwards one checked frame to the receive task, padded to 512 bytes. 0 when the datagram
// went out whole; -1 for missing data, n of 512 or more, or no receive-task socket.
int SendDataToVORNTask(const std::uint8_t* data, int n);
// Waits up to timeoutMs (for ever when negative) for the next frame datagram. 512 with the
// datagram in `out`; 0 when none came (or one of another size or sender, which is dropped); -1
// without a receive-task socket.
int ReceiveVORNPacket(std::uint8_t (&out)[VORN_RECV_PACKET_LEN], int timeoutMs);
// Ends the receive task's current wait (an empty datagram of its own socket, which it drops).
// 0 when sent; -1 without a receive-task socket.
int WakeVORNReceiver();

// Writes the bytes to the port under the write lock. 1 when all were written; 0 for missing
// data, length 0 or the port not open.
int SendDataByUart0(const std::uint8_t* data, std::uint16_t length);
// The same, holding the write lock 200 us longer.
int SendDataByUart0WithSleep(const std::uint8_t* data, std::uint16_t length);

// The configuration state: VORN_CFG_STARTING (initial), _DOWNLOAD or _RUNNING.
void SetVORNCfgState(int state);
int GetVORNCfgState();
