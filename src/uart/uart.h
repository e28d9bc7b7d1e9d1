// src/uart/uart.h — the bus link on /dev/ttyS1: the port, the receive thread and its frame
// handling, and the frame writer with acknowledgement waits and retries. Frames are logged
// through the frame log (bus_frame_log.h), which never holds up the link's threads.
//
// Every data frame is acknowledged by its receiver with a 5-byte frame naming it by its
// (order, check byte) pair. The receive thread acknowledges and forwards each intact data
// frame; the UART send thread writes each internal message and waits for its acknowledgement.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "bus_msg.h"

// Thread entry of the UART receive thread (argument ignored): opens the port and runs the
// receive loop; returns when the port cannot be opened or the link is stopped. A port the
// system had no file handle for is tried again (OSA_StartOrWait) until it opens.
void* StartUartRxMain(void* arg);

// Asks the receive loop to end and closes the port once it has; writes are refused from then
// on. The receive thread may then be joined.
void StopBusLink();

// Opens and configures /dev/ttyS1 (19200 8N1, raw, blocking); the descriptor, or -1 with errno
// set. Prints nothing.
int OpenBusTty();

// The receive loop over an open port; returns when the link is stopped. A line silent for more
// than five byte times inside a frame drops the partial frame.
void UartRecvFrames(int fd);

// Checks one complete frame: an intact acknowledgement wakes its waiter; an intact data frame
// is acknowledged and forwarded to the phone thread. A broken frame is dropped. Each frame is
// logged after it was acted on, and a data frame forwarded after its acknowledgement was
// written. Returns 0.
int DealRecvFrame(const std::uint8_t* frame, int length);

// Writes the acknowledgement of the frame (order, check byte) at once and unlogged, so that
// nothing delays it; 1 when written whole, else 0.
int SendUartAck(std::uint8_t order, std::uint8_t check);

// Writes the bytes whole under the write lock and logs them ("[bus] send failed ..." when the
// write failed or was cut short); 1 when all were written, 0 otherwise (null, length 0, the
// port not open, or the write failed).
int SendDataByUart(const std::uint8_t* bytes, std::uint16_t length);

// Writes the message as a frame of its protocol and waits for the acknowledgement, at most 3
// attempts. A message with more than 63 data bytes is refused (logged, not written).
void SendFrameToBus(const CALL_MSG_S* m);
void SendFrameToBus(const CALL_MSG_EX_S* m);

// Waits up to 300 ms for the acknowledgement (order, check); 0 acknowledged, -1 time-out or
// no free slot.
int WaitFrameAck(std::uint8_t order, std::uint8_t check);
// Wakes every waiter of (order, check); 0.
int SignalFrameAck(std::uint8_t order, std::uint8_t check);
// Empties both wait tables.
void InitAckWaitSlots();

// Waits up to 3 s for the answer that ends an exchange: 0 answered, -1 time-out or no free
// slot, -2 - code when a different channel answered with the same acknowledgement type.
int WaitEndAck(std::uint8_t type, std::uint8_t acktype, int channel);
// Answers the matching waiters (full match: success; acknowledgement type only: error with
// code = channel); 0.
int SingalToWaitEndAck(std::uint8_t type, std::uint8_t acktype, int channel);
