// src/VORN/src/vorn_status.h — the channel statuses the home-automation module reports: each
// becomes one value of the station's datapoint numbering, recorded in the device model and
// sent to the desktop as MSG_VORN_CHANNEL_STATUS (wParam channel << 16 | datapoint, lParam the
// value, or a pointer to a text, a block or a dictionary entry).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

constexpr std::size_t VORN_STATUS_TEXTS = 32;  // ring of text buffers a message points into
constexpr std::size_t VORN_STATUS_TEXT_LEN = 64;
constexpr std::size_t VORN_BLOCK_LEN = 64;
constexpr std::size_t VORN_BLOCK_TEXT = 51;

// One received frame (control byte, length, payload, as the receive task holds it); called on
// the receive task. Only the frame's own payload is read: a status shorter than its datapoint
// needs is dropped.
void OnVORNChannelStatus(std::span<const std::uint8_t> frame);

// The text or block a status message refers to (its lParam), copied under the dispatcher's
// lock and cut to size at a character end; 0 (out empty) for anything else.
int CopyVORNStatusText(std::intptr_t ref, char* out, std::size_t size);
