#pragma once

#include <cstdint>
#include <string_view>

#include "core/String.h"

// The formats an asset's media can have, and the media category each belongs
// to. Assets answer these codes; the media layer picks its element by them.
//
// (1) Every table answers for any code: a code beyond the table is "Unknown"
//     (format 31, category 5) or "" for a name.
// (2) An extension is looked up without its leading dots and case-blind
//     (ASCII only, so the answer never depends on the C locale).
class AssetFormat {
public:
    enum Code : uint32_t {
        kAiff = 0,
        kAscii = 1,
        kAvi = 2,
        kBinary = 3,
        kBmp = 4,
        kColorRect = 5,
        kCursor = 6,
        kFont = 7,
        kGif = 8,
        kHotspots = 9,
        kHff = 10,
        kHtml = 11,
        kIcon = 12,
        kImageResource = 13,
        kJpeg = 14,
        kMidi = 15,
        kPatternResource = 16,
        kPalette = 17,
        kPicFlic = 18,
        kPict = 19,
        kQuickTimeAudio = 20,
        kQuickTimeDialog = 21,
        kQuickTimeFlic = 22,
        kQuickTimeMovie = 23,
        kQuickTimeMusic = 24,
        kSoundResource = 25,
        kStringColor = 26,
        kText = 27,
        kHotFlic = 28,
        kUnicode = 29,
        kWav = 30,
        kUnknown = 31,
    };

    enum Category : uint32_t {
        kAudio = 0,
        kVideo = 1,
        kStill = 2,
        kAnimation = 3,
        kTextCategory = 4,
        kUnknownCategory = 5,
    };

    static uint32_t FromExtension(std::string_view extension);
    static uint32_t FromExtension(const String& extension);
    // The format of the file's extension: the text from the name's last dot.
    static uint32_t FromPath(const String& path);
    static uint32_t CategoryOf(uint32_t format);
};

const char* AssetFormatName(uint32_t format);
const char* AssetCategoryName(uint32_t category);
