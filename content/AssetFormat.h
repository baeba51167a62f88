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
// (3) A value is its code alone: two formats are equal when their codes are.
class AssetFormat {
public:
    enum Codes : uint32_t {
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

    enum Categories : uint32_t {
        kAudio = 0,
        kVideo = 1,
        kStill = 2,
        kAnimation = 3,
        kTextCategory = 4,
        kUnknownCategory = 5,
    };

    AssetFormat(uint32_t code = kUnknown) : fCode(code) {}
    bool operator==(const AssetFormat& other) const { return fCode == other.fCode; }

    uint32_t Code() const { return fCode; }
    uint32_t Category() const { return CategoryOf(fCode); }
    const char* CategoryName() const;

    static uint32_t FromExtension(std::string_view extension);
    static uint32_t FromExtension(const String& extension);
    // The format of the file's extension: the text from the name's last dot.
    static AssetFormat FromPath(const String& path);
    static uint32_t CategoryOf(uint32_t format);

private:
    uint32_t fCode;
};

const char* AssetFormatName(uint32_t format);
const char* AssetCategoryName(uint32_t category);

// The kind of a resource, told from its resource type: a Windows type number or
// a four-character code as a 32-bit value whose first character is the high
// byte ("PAT", "snd" and "STR" are three characters with a zero high byte, and
// the same letters with a trailing space are other types).
class ResourceKind {
public:
    enum Kinds : uint32_t {
        kCursor = 0,
        kIcon = 1,
        kFont = 2,
        kPattern = 3,
        kImage = 4,
        kSound = 5,
        kString = 6,
        kPalette = 7,
        kOther = 8,
    };

    explicit ResourceKind(uint32_t kind = kOther) : fKind(kind) {}
    bool operator==(const ResourceKind& other) const { return fKind == other.fKind; }

    uint32_t Kind() const { return fKind; }
    static ResourceKind FromType(uint32_t resourceType);
    // The format of the kind; a kind beyond the table is "Unknown".
    AssetFormat Format() const;
    // Sets type to the kind's Windows resource type number. The pattern, sound
    // and palette kinds have none, and leave type as it was.
    void WindowsType(uint32_t& type) const;
    static uint32_t Category(uint32_t resourceType);

private:
    uint32_t fKind;
};

AssetFormat ResourceKindFromType(uint32_t resourceType);
