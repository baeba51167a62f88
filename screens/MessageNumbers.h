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
// A folder stands in the user's data folder where the game keeps a file:
// formatted with the file's name and the data folder.
constexpr uint32_t kFolderInTheWayMessage = 42;
// A copy into the user's data folder failed on that side (a full disk, an
// I/O error): formatted with the file's name, the data folder and the
// system's reason.
constexpr uint32_t kCannotCopyMessage = 44;
// The first run's question between the two presets: its explanation, caption
// and the high and low presets' buttons.
constexpr uint32_t kConfigurationMessage = 33;
constexpr uint32_t kConfigurationCaptionMessage = 35;
constexpr uint32_t kBestQualityMessage = 36;
constexpr uint32_t kBestPerformanceMessage = 37;
// Saved games: a file that is no saved game, a file that cannot be written,
// replacing a named slot, a save without a name, a name another slot has,
// a saved game too old to play, a folder where the saved game goes, and a
// read-only saved game in the place of the save.
constexpr uint32_t kNotSavedGameMessage = 13;
constexpr uint32_t kCannotSaveMessage = 14;
constexpr uint32_t kReplaceSlotMessage = 31;
constexpr uint32_t kNoSaveNameMessage = 32;
constexpr uint32_t kDuplicateSlotMessage = 38;
constexpr uint32_t kOldSavedGameMessage = 41;
constexpr uint32_t kSaveFolderInTheWayMessage = 43;
constexpr uint32_t kReadOnlySaveMessage = 45;
