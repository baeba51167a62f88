/*
 * Turns file extensions, paths and resource types into format codes, and format codes into
 * categories and display names, using constant tables only. A path is cut down to its extension,
 * which is folded to upper case and searched for; the code found indexes the category table, whose
 * value in turn indexes the category names. Resource types take a parallel route: a search gives a
 * kind, and the kind's row gives the format. The indexed tables carry no keys, so their order has
 * to follow the enums in the header, and a new code needs its entry in each of them.
 */
#include "content/AssetFormat.h"

#include <array>
#include <string>

#include "core/Path.h"

namespace {

struct ExtensionRow {
    const char* extension;
    uint32_t format;
};

// Keys are upper case and have no dot, because the lookup folds only the text it is given; a
// lower-case key here could never match.
constexpr ExtensionRow kExtensions[] = {
    {"XMV", 23},  {"MOV", 23},  {"AMV", 20},  {"MUS", 24},  {"PIC", 19},  {"PFF", 18},  {"TXT", 27},
    {"XTX", 27},  {"TFF", 28},  {"HOT", 9},   {"HFF", 10},  {"TTF", 7},   {"TTR", 7},   {"FON", 7},
    {"FNT", 7},   {"FOT", 7},   {"FOR", 7},   {"PCT", 19},  {"PICT", 19}, {"AIFF", 0},  {"AIF", 0},
    {"ASC", 1},   {"AVI", 2},   {"BIN", 3},   {"RAW", 3},   {"BMP", 4},   {"DIB", 4},   {"CUR", 6},
    {"GIF", 8},   {"HTML", 11}, {"HTM", 11},  {"ICO", 12},  {"JPEG", 14}, {"JPG", 14},  {"MIDI", 15},
    {"MID", 15},  {"RMI", 15},  {"PAL", 17},  {"MOOV", 23}, {"MMV", 24},  {"NMV", 22},  {"DMV", 21},
    {"TEXT", 27}, {"WAV", 30},  {"UNI", 29},
};

// Indexed by format code: entry 23 (kQuickTimeMovie) holds 1, video. An entry left off the end
// would compile and read as 0, audio.
constexpr std::array<uint8_t, 32> kCategories = {0, 4, 1, 5, 2, 2, 2, 4, 2, 5, 5, 4, 2, 2, 2, 0,
                                                 2, 2, 3, 2, 0, 0, 1, 1, 0, 0, 4, 4, 4, 4, 0, 5};

// Indexed by format code, so a name inserted in the middle shifts all those after it.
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

constexpr uint32_t FourChars(const char (&text)[5])
{
    // The step through uint8_t keeps a character above 127 from sign-extending into the higher
    // bytes. "ICON" gives 0x49434F4E.
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8 | static_cast<uint8_t>(text[3]);
}

constexpr uint32_t ThreeChars(const char (&text)[4])
{
    // The high byte stays zero: "PAT" gives 0x00504154. The parameter's array size makes a literal
    // of another length fail to compile.
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 | static_cast<uint8_t>(text[2]);
}

struct TypeKind {
    uint32_t type;
    uint32_t kind;
};

// Small numbers are Windows resource types; the rest are character codes, whose letter case
// matters.
constexpr TypeKind kTypeKinds[] = {
    {1, ResourceKind::kCursor},  {FourChars("CURS"), ResourceKind::kCursor}, {FourChars("crsr"), ResourceKind::kCursor},
    {3, ResourceKind::kIcon},    {FourChars("ICON"), ResourceKind::kIcon},   {FourChars("SICN"), ResourceKind::kIcon},
    {FourChars("acur"), ResourceKind::kIcon},   {FourChars("cicn"), ResourceKind::kIcon},
    {7, ResourceKind::kFont},    {8, ResourceKind::kFont},                   {FourChars("FOND"), ResourceKind::kFont},
    {FourChars("FONT"), ResourceKind::kFont},   {ThreeChars("PAT"), ResourceKind::kPattern},
    {FourChars("ppat"), ResourceKind::kPattern}, {2, ResourceKind::kImage}, {FourChars("PICT"), ResourceKind::kImage},
    {ThreeChars("snd"), ResourceKind::kSound},  {6, ResourceKind::kString}, {ThreeChars("STR"), ResourceKind::kString},
    {FourChars("TEXT"), ResourceKind::kString}, {FourChars("clut"), ResourceKind::kPalette},
};

struct KindRow {
    uint32_t format;
    // Signed and 64 bits wide, so that -1 can't collide with a 32-bit type number.
    int64_t windowsType;  // -1: none
};

// Indexed by resource kind.
constexpr KindRow kKinds[] = {
    {AssetFormat::kCursor, 1},          {AssetFormat::kIcon, 3},           {AssetFormat::kFont, 8},
    {AssetFormat::kPatternResource, -1}, {AssetFormat::kImageResource, 2}, {AssetFormat::kSoundResource, -1},
    {AssetFormat::kStringColor, 6},     {AssetFormat::kPalette, -1},       {AssetFormat::kUnknown, 0},
};

}  // namespace

uint32_t AssetFormat::FromExtension(std::string_view extension)
{
    while (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    std::string upper(extension);
    for (char& ch : upper) {
        // Only a to z are folded; other bytes, accented letters included, stay as they are.
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    for (const ExtensionRow& row : kExtensions) {
        if (upper == row.extension) return row.format;
    }
    // An empty extension, or one made of dots alone, also ends here, as no key is empty.
    return kUnknown;
}

uint32_t AssetFormat::FromExtension(const String& extension)
{
    return FromExtension(std::string_view(extension.CharPtr(0), extension.Length()));
}

AssetFormat AssetFormat::FromPath(const String& path)
{
    // The plain code becomes an AssetFormat through the implicit constructor.
    return FromExtension(Path::ExtensionPart(path));
}

uint32_t AssetFormat::CategoryOf(uint32_t format)
{
    return format < kCategories.size() ? kCategories[format] : static_cast<uint32_t>(kUnknownCategory);
}

const char* AssetFormat::CategoryName() const
{
    return AssetCategoryName(Category());
}

const char* AssetFormatName(uint32_t format)
{
    return format < std::size(kFormatNames) ? kFormatNames[format] : "";
}

const char* AssetCategoryName(uint32_t category)
{
    return category < std::size(kCategoryNames) ? kCategoryNames[category] : "";
}

ResourceKind ResourceKind::FromType(uint32_t resourceType)
{
    for (const TypeKind& row : kTypeKinds) {
        if (row.type == resourceType) return ResourceKind(row.kind);
    }
    return ResourceKind(kOther);
}

AssetFormat ResourceKind::Format() const
{
    return fKind < std::size(kKinds) ? AssetFormat(kKinds[fKind].format) : AssetFormat(AssetFormat::kUnknown);
}

void ResourceKind::WindowsType(uint32_t& type) const
{
    // A kind beyond the table is treated like kOther and yields 0, which is written to type; only
    // -1 leaves it alone, so callers must set type beforehand.
    const int64_t number = fKind < std::size(kKinds) ? kKinds[fKind].windowsType : 0;
    if (number >= 0) type = static_cast<uint32_t>(number);
}

uint32_t ResourceKind::Category(uint32_t resourceType)
{
    // Type 6, for example, is kString, whose format kStringColor (26) has category 4, text.
    return FromType(resourceType).Format().Category();
}

AssetFormat ResourceKindFromType(uint32_t resourceType)
{
    return ResourceKind::FromType(resourceType).Format();
}
