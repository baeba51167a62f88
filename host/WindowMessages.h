/*
 * Gives the window code its vocabulary: message numbers, show commands, per-window word indexes,
 * and helpers that pack two 16-bit halves into one parameter and split them again. It holds
 * constants and constexpr functions only, with no state.
 */
#pragma once

#include <cstdint>

namespace kestro::host {

// Window messages keep the Windows numbering: the window code above the host
// layer was written against these numbers and packs its parameters the same way.
namespace wm {
constexpr uint32_t kCreate = 0x0001;
constexpr uint32_t kDestroy = 0x0002;
constexpr uint32_t kMove = 0x0003;
constexpr uint32_t kSize = 0x0005;
constexpr uint32_t kActivate = 0x0006;
constexpr uint32_t kSetFocus = 0x0007;
constexpr uint32_t kKillFocus = 0x0008;
constexpr uint32_t kEnable = 0x000A;
constexpr uint32_t kSetRedraw = 0x000B;
constexpr uint32_t kPaint = 0x000F;
constexpr uint32_t kClose = 0x0010;
constexpr uint32_t kQueryEndSession = 0x0011;
constexpr uint32_t kQuit = 0x0012;
constexpr uint32_t kQueryOpen = 0x0013;
constexpr uint32_t kGetMinMaxInfo = 0x0024;
// Keyboard messages lie together from 0x0100 to 0x0105 and mouse messages from 0x0200 to 0x0209,
// so one inclusive range given to PeekMessage can pick out either group.
constexpr uint32_t kKeyDown = 0x0100;
constexpr uint32_t kKeyUp = 0x0101;
constexpr uint32_t kChar = 0x0102;
constexpr uint32_t kDeadChar = 0x0103;
constexpr uint32_t kSysKeyDown = 0x0104;
constexpr uint32_t kSysKeyUp = 0x0105;
constexpr uint32_t kCommand = 0x0111;
constexpr uint32_t kTimer = 0x0113;
constexpr uint32_t kHScroll = 0x0114;
constexpr uint32_t kVScroll = 0x0115;
constexpr uint32_t kInitMenu = 0x0116;
constexpr uint32_t kMenuSelect = 0x011F;
constexpr uint32_t kMouseMove = 0x0200;
constexpr uint32_t kLButtonDown = 0x0201;
constexpr uint32_t kLButtonUp = 0x0202;
constexpr uint32_t kLButtonDblClk = 0x0203;
constexpr uint32_t kRButtonDown = 0x0204;
constexpr uint32_t kRButtonUp = 0x0205;
constexpr uint32_t kRButtonDblClk = 0x0206;
constexpr uint32_t kMButtonDown = 0x0207;
constexpr uint32_t kMButtonUp = 0x0208;
constexpr uint32_t kMButtonDblClk = 0x0209;
constexpr uint32_t kDropFiles = 0x0233;
constexpr uint32_t kImeChar = 0x0286;
}  // namespace wm

// The show commands of ShowWindow.
namespace sw {
constexpr int32_t kHide = 0;
constexpr int32_t kShowNormal = 1;
constexpr int32_t kShowMinimized = 2;
constexpr int32_t kShowMaximized = 3;
constexpr int32_t kShow = 5;
constexpr int32_t kMinimize = 6;
constexpr int32_t kRestore = 9;
}  // namespace sw

// Indexes of the per-window words.
enum class WindowWord : int32_t {
    Procedure = -4,
    Parent = -8,
    Style = -16,
    ExStyle = -20,
    UserData = -21,
};

// Both halves are cut to 16 bits first, so a large or negative low half cannot spill into the high
// one. MakeLong(640, 480) is 0x01E00280.
constexpr uint32_t MakeLong(uint32_t low, uint32_t high) { return (low & 0xFFFF) | (high & 0xFFFF) << 16; }
constexpr uint16_t LowWord(uintptr_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
// The shift binds tighter than the mask, so bits 16 to 31 are taken: 0x01E00280 gives 480.
// Anything above bit 31 is dropped.
constexpr uint16_t HighWord(uintptr_t value) { return static_cast<uint16_t>(value >> 16 & 0xFFFF); }

}  // namespace kestro::host
