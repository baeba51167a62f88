#include "content/AssetFormat.h"

#include <array>
#include <string>

#include "core/Path.h"

namespace {

struct ExtensionRow {
    const char* extension;
    uint32_t format;
};

constexpr ExtensionRow kExtensions[] = {
    {"XMV", 23},  {"MOV", 23},  {"AMV", 20},  {"MUS", 24},  {"PIC", 19},  {"PFF", 18},  {"TXT", 27},
    {"XTX", 27},  {"TFF", 28},  {"HOT", 9},   {"HFF", 10},  {"TTF", 7},   {"TTR", 7},   {"FON", 7},
    {"FNT", 7},   {"FOT", 7},   {"FOR", 7},   {"PCT", 19},  {"PICT", 19}, {"AIFF", 0},  {"AIF", 0},
    {"ASC", 1},   {"AVI", 2},   {"BIN", 3},   {"RAW", 3},   {"BMP", 4},   {"DIB", 4},   {"CUR", 6},
    {"GIF", 8},   {"HTML", 11}, {"HTM", 11},  {"ICO", 12},  {"JPEG", 14}, {"JPG", 14},  {"MIDI", 15},
    {"MID", 15},  {"RMI", 15},  {"PAL", 17},  {"MOOV", 23}, {"MMV", 24},  {"NMV", 22},  {"DMV", 21},
    {"TEXT", 27}, {"WAV", 30},  {"UNI", 29},
};

constexpr std::array<uint8_t, 32> kCategories = {0, 4, 1, 5, 2, 2, 2, 4, 2, 5, 5, 4, 2, 2, 2, 0,
                                                 2, 2, 3, 2, 0, 0, 1, 1, 0, 0, 4, 4, 4, 4, 0, 5};

constexpr const char* kFormatNames[] = {
    "AIFF",        "ASCII",           "AVI",           "Binary",           "BMP",
    "Color/Rect",  "Cursor",          "Font",          "GIF",              "Hotspots",
    "HFF",         "HTML",            "Icon",          "Image Resource",   "JPEG",
    "MIDI",        "Pattern Resource", "Palette",      "PicFlic",          "PICT",
    "QuickTime Audio", "QuickTime Dialog", "QuickTime Flic", "QuickTime Movie", "QuickTime Music",
    "Sound Resource", "String/Color", "Text",          "HotFlic",          "Unicode",
    "WAV",         "Unknown",
};

constexpr const char* kCategoryNames[] = {"Audio", "Video", "Still", "Animation", "Text", "Unknown"};

}  // namespace

uint32_t AssetFormat::FromExtension(std::string_view extension)
{
    while (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    std::string upper(extension);
    for (char& ch : upper) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    for (const ExtensionRow& row : kExtensions) {
        if (upper == row.extension) return row.format;
    }
    return kUnknown;
}

uint32_t AssetFormat::FromExtension(const String& extension)
{
    return FromExtension(std::string_view(extension.CharPtr(0), extension.Length()));
}

uint32_t AssetFormat::FromPath(const String& path)
{
    return FromExtension(Path::ExtensionPart(path));
}

uint32_t AssetFormat::CategoryOf(uint32_t format)
{
    return format < kCategories.size() ? kCategories[format] : static_cast<uint32_t>(kUnknownCategory);
}

const char* AssetFormatName(uint32_t format)
{
    return format < std::size(kFormatNames) ? kFormatNames[format] : "";
}

const char* AssetCategoryName(uint32_t category)
{
    return category < std::size(kCategoryNames) ? kCategoryNames[category] : "";
}
