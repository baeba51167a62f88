// The numbers of the program's own messages in its message library.
#pragma once

#include <cstdint>

constexpr uint32_t kBadDepthMessage = 1;
constexpr uint32_t kTooSmallMessage = 2;
constexpr uint32_t kQuickTimeMessage = 7;
constexpr uint32_t kMemoryMessage = 8;
constexpr uint32_t kAskBothMessage = 9;
constexpr uint32_t kAskSizeMessage = 10;
constexpr uint32_t kAskDepthMessage = 11;
constexpr uint32_t kMissingFileMessage = 15;
constexpr uint32_t kWindowMessage = 16;
constexpr uint32_t kDiskSpaceMessage = 20;
constexpr uint32_t kSystemMessage = 24;
constexpr uint32_t kOutOfDateMessage = 40;
