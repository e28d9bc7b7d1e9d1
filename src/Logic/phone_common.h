// src/Logic/phone_common.h — the local transport of the call control: the phone, call and UART
// send threads take work only as UDP datagrams on 127.0.0.1, one datagram per message.
//
// Port 5160 (phone thread) carries bus frames in their wire layout; 5161 (call thread) and
// 5165 (UART send thread) carry internal messages of the running protocol (bus_msg.h). Every
// message leaves from the process's one sending socket, and the receive loops take only what
// comes from it: a datagram of another local process (a bus frame, an order, a key, a window
// request or a call command alike) is dropped and counted, the count said at most once a
// second (LogForeignDatagram). Keys reach the station through its input devices.
#pragma once
#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "bus_msg.h"

// The local port that stands for a port of the unit (5160 ...): the port itself, shifted by
// VALLORN_PORT_OFFSET (1..60000) when that is set, so that several simulated units on one
// host keep apart (the unit never sets it).
int LocalUdpPort(int unitPort);
// 127.0.0.1 on the local port of a unit port.
sockaddr_in LocalUdpAddress(int unitPort);
// A UDP socket (close-on-exec; non-blocking when asked) bound to LocalUdpAddress(unitPort);
// -1 with errno set when it cannot be made.
int BindLocalUdp(int unitPort, bool nonBlocking);

// Reads the datagram waiting on `sock`, the receive socket of a local port, into `buf` (at most
// `size` bytes, the rest cut off). Its length when it came from `sender`; one of any other sender
// is dropped and counted (LogForeignDatagram), and 0 returned; -1 when none could be read.
int ReceiveLocalDatagram(int sock, const sockaddr_in& sender, std::uint8_t* buf, std::size_t size);

// The receive socket of one of the station's local ports, read by one thread. A port another
// local program holds when the station starts (or one the system had no file handle for) does
// not stop it: the port is named with the cause, again only when the cause changes, and the
// thread that reads it binds it once it is free, trying once a second. Until then the socket is
// missing, so nothing of the station's goes to that program.
class LocalReceiver {
public:
    // `reader` names the port's thread in what is printed ("phone thread").
    LocalReceiver(int unitPort, const char* reader, bool nonBlocking);
    ~LocalReceiver() { Close(); }
    LocalReceiver(const LocalReceiver&) = delete;
    LocalReceiver& operator=(const LocalReceiver&) = delete;

    // Binds the port (BindLocalUdp); when that fails, says so and leaves the port to Await.
    // True when bound.
    bool Open();
    // Until the port is bound (true, said once it was waited for) or stopFd is readable
    // (false), reporting the thread's watchdog bit (0: none) at every try.
    bool Await(int stopFd, int watchdogBit);
    void Close();

    int unitPort() const { return unitPort_; }
    int fd() const { return fd_; }  // -1 until bound
    // Open found the port taken, and it is not bound yet: the port is another program's.
    bool held() const { return held_; }

private:
    void SayUnbound(int error) const;

    const int unitPort_;
    const char* const reader_;
    const bool nonBlocking_;
    std::atomic<int> fd_{-1};
    std::atomic<bool> held_{false};
};

// Makes what the phone thread shares (PhoneThreadInit), creates and binds the three receive
// sockets (127.0.0.1 only) and the sending socket, and seeds the frame-id generator; before any of
// the threads starts. A port another program holds is named, and its thread binds it once it is
// free (trying once a second); until then nothing is sent to it. A sending socket the system had
// no file handle for is made again as a start-up step (osa_retry.h). Once no port is held any
// more, or the sending socket is made after messages were lost without it, the exchanges with
// the bus interface lost meanwhile are made again (the own address, the screen state).
void socket_init();
// Asks the three receive loops to end; their threads may then be joined.
void socket_stop();
// Closes the receive sockets and ends what socket_init made (after the threads have ended).
void socket_deinit();

// One datagram to 127.0.0.1:port from the process's sending socket (made at the first send when
// socket_init has not made it); 0 when all bytes went out, else -1 (also while another program
// holds a receive port, or the system has no file handle for the sending socket).
int socket_send(int port, const void* bytes, int length);
int socket_send_phone(const void* bytes, int length);
int socket_send_call(const void* bytes, int length);
int socket_send_uart(const void* bytes, int length);

// Thread entries (argument ignored): the phone thread, the call thread and the UART send
// thread. Each waits for its port while another program holds it, and returns when
// socket_stop was called.
void* StartRoomStateMain(void* arg);
void* StartRoomCallMain(void* arg);
void* StartUartSndMain(void* arg);

// Keltix 24-bit addresses: byte 0 in bits 0-7, byte 1 in bits 8-15, byte 2 (the station
// number, 0xFF for the whole group) in bits 16-23.
// 0 equal; 1 when b is the group address of a's group; -1 otherwise.
int CompareAddr2(std::uint32_t a, std::uint32_t b);
// 1 when bytes 1 and 2 are both 0xFF.
int IsBroadcastAddr2(std::uint32_t a);
// Stores bytes 0, 1, 2 of a.
void SetAddr2Value(std::uint8_t* dst, std::uint32_t a);
// The 24-bit number of a 3-byte address.
std::uint32_t GetAddr2Value(const std::uint8_t* src);

// A new frame id, 0..254.
int GetNewFrameId();

// Posts a message to the UART send thread; the socket_send result.
int SendMsgToUartThr(const CALL_MSG_S* m);
int SendMsgToUartThr(const CALL_MSG_EX_S* m);

// Posts a CMD_PRIVATE command for the bus interface (the first byte is the intra command);
// -1 for null or a length outside 1..63 (a bus frame carries at most 63 data bytes).
int SendIntraCmd(const std::uint8_t* bytes, std::uint16_t length);
// Asks the bus interface to restart the station (INTRA_CMD_REBOOT); SendIntraCmd's result.
int SendRebootIntraCmd();

// Private frames to the phone thread: a window-open request {48, bytes...} and a key
// {49, type (1 pressed, 0 released), code}. The socket_send result; -1 for null or a request
// longer than a frame carries.
int SendDesktopMsgToPhoneThr(int length, const std::uint8_t* bytes);
int SendKeyMsgToPhoneThr(int type, int code);

// Posts a CMD_PRIVATE message of the running protocol with these data bytes (data[0] is the
// sub-order) to the call thread; the socket_send result, -1 for empty or over-long data.
int SendPrivateMsgToCallThr(std::span<const std::uint8_t> data);

// Sub-order 153 {153, on ? 1 : 0} to the call thread, only in system states 2, 3 and 4.
void NotifyCallThrShowVideo(int on);
// Sub-order 53 to the call thread.
void NotifyCallThrSpkBeenClosed();
