#pragma once

#include <cstdint>

namespace kestro::host {

// Key codes as the Windows virtual-key numbering gives them; the game's key
// handling is written against these numbers.
namespace vk {
constexpr uint16_t kBack = 0x08;
constexpr uint16_t kTab = 0x09;
constexpr uint16_t kClear = 0x0C;
constexpr uint16_t kReturn = 0x0D;
constexpr uint16_t kShift = 0x10;
constexpr uint16_t kControl = 0x11;
constexpr uint16_t kMenu = 0x12;  // Alt
constexpr uint16_t kPause = 0x13;
constexpr uint16_t kCapital = 0x14;
constexpr uint16_t kEscape = 0x1B;
constexpr uint16_t kSpace = 0x20;
constexpr uint16_t kPrior = 0x21;  // Page Up
constexpr uint16_t kNext = 0x22;   // Page Down
constexpr uint16_t kEnd = 0x23;
constexpr uint16_t kHome = 0x24;
constexpr uint16_t kLeft = 0x25;
constexpr uint16_t kUp = 0x26;
constexpr uint16_t kRight = 0x27;
constexpr uint16_t kDown = 0x28;
constexpr uint16_t kSnapshot = 0x2C;
constexpr uint16_t kInsert = 0x2D;
constexpr uint16_t kDelete = 0x2E;
constexpr uint16_t k0 = 0x30;  // '0'..'9' are 0x30..0x39
constexpr uint16_t kA = 0x41;  // 'A'..'Z' are 0x41..0x5A
constexpr uint16_t kNumpad0 = 0x60;  // numpad 0..9 are 0x60..0x69
constexpr uint16_t kMultiply = 0x6A;
constexpr uint16_t kAdd = 0x6B;
constexpr uint16_t kSubtract = 0x6D;
constexpr uint16_t kDecimal = 0x6E;
constexpr uint16_t kDivide = 0x6F;
constexpr uint16_t kF1 = 0x70;  // F1..F12 are 0x70..0x7B
constexpr uint16_t kNumLock = 0x90;
constexpr uint16_t kScroll = 0x91;
constexpr uint16_t kOem1 = 0xBA;       // ;:
constexpr uint16_t kOemPlus = 0xBB;    // =+
constexpr uint16_t kOemComma = 0xBC;
constexpr uint16_t kOemMinus = 0xBD;
constexpr uint16_t kOemPeriod = 0xBE;
constexpr uint16_t kOem2 = 0xBF;       // /?
constexpr uint16_t kOem3 = 0xC0;       // `~
constexpr uint16_t kOem4 = 0xDB;       // [{
constexpr uint16_t kOem5 = 0xDC;       // \|
constexpr uint16_t kOem6 = 0xDD;       // ]}
constexpr uint16_t kOem7 = 0xDE;       // '"
}  // namespace vk

}  // namespace kestro::host
