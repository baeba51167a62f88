/*
 * Converts colours between four separate channel bytes and the GDI and pixel layouts that pack
 * them into one number. The From functions and SetStandard store through Set, which fills all four
 * bytes, so no old extra byte survives them; the To functions only shift the stored bytes into
 * place. The 16-bit forms drop low bits, so a round trip through them is not exact. Both colour
 * tables are constant and looked up by position.
 */
#include "core/Color.h"

namespace {

struct StandardEntry {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// An entry's position is its index. kWhite, kBlue, kRed and kBlack stand for entries 0, 3, 6 and
// 18, so reordering the rows would change what those constants give.
constexpr StandardEntry kStandardColors[Color::kStandardCount] = {
    {255, 255, 255}, {0, 255, 255},   {255, 0, 255},   {0, 0, 255},     {255, 255, 0},
    {0, 255, 0},     {255, 0, 0},     {128, 128, 128}, {160, 160, 164}, {255, 251, 240},
    {166, 202, 240}, {192, 220, 192}, {0, 128, 128},   {128, 0, 128},   {0, 0, 128},
    {128, 128, 0},   {0, 128, 0},     {128, 0, 0},     {0, 0, 0},
};

// The classic Windows scheme, by system colour index.
constexpr StandardEntry kSystemColors[] = {
    {192, 192, 192},  // scroll bar
    {0, 128, 128},    // desktop
    {0, 0, 128},      // active caption
    {128, 128, 128},  // inactive caption
    {192, 192, 192},  // menu
    {255, 255, 255},  // window
    {0, 0, 0},        // window frame
    {0, 0, 0},        // menu text
    {0, 0, 0},        // window text
    {255, 255, 255},  // caption text
    {192, 192, 192},  // active border
    {192, 192, 192},  // inactive border
    {128, 128, 128},  // application workspace
    {0, 0, 128},      // highlight
    {255, 255, 255},  // highlighted text
    {192, 192, 192},  // button face
    {128, 128, 128},  // button shadow
    {128, 128, 128},  // grey text
    {0, 0, 0},        // button text
    {192, 192, 192},  // inactive caption text
    {255, 255, 255},  // button highlight
    {0, 0, 0},        // 3-D dark shadow
    {223, 223, 223},  // 3-D light
    {0, 0, 0},        // tooltip text
    {255, 255, 225},  // tooltip background
};

uint8_t Byte(uint32_t value, unsigned shift) {
    return static_cast<uint8_t>((value >> shift) & 0xFF);
}

// A 5- or 6-bit channel placed at the top of its byte; all ones gives 255.
uint8_t Widen(uint32_t bits, unsigned width) {
    const uint32_t all = (1u << width) - 1;
    // The shift alone would take a full 5-bit channel only to 31 * 8 = 248, and white would come
    // back as light grey. Other values are just shifted: 16 gives 128.
    if (bits == all) return 255;
    return static_cast<uint8_t>(bits << (8 - width));
}

}  // namespace

Color Color::FromStandard(uint32_t index) {
    Color color;
    // An index past the table leaves the fresh colour as it was built, all zero.
    color.SetStandard(index);
    return color;
}

Color& Color::FromStandardIndex(Color& color, uint32_t index) { return color.SetStandard(index); }

Color& Color::Assign(const Color& other) {
    // The extra byte is copied too, unlike in CopyRGB.
    if (this != &other) Set(other.red, other.green, other.blue, other.extra);
    return *this;
}

Color& Color::SetStandard(uint32_t index) {
    if (index < kStandardCount) {
        const StandardEntry& entry = kStandardColors[index];
        Set(entry.red, entry.green, entry.blue, 0);
    }
    return *this;
}

Color& Color::Set(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    red = r;
    green = g;
    blue = b;
    extra = a;
    return *this;
}

Color& Color::SetRaw(uint32_t value) {
    // 0x04010203 gives red 1, green 2, blue 3 and extra 4, the same split as FromARGB32.
    return Set(Byte(value, 16), Byte(value, 8), Byte(value, 0), Byte(value, 24));
}

void Color::CopyRGB(Color& target) const {
    target.blue = blue;
    target.green = green;
    target.red = red;
}

bool Color::Equals(const Color& other) const {
    return red == other.red && green == other.green && blue == other.blue;
}

uint32_t Color::ToColorRef() const {
    // Red is the low byte, the reverse of ToRGB24: red 255, green 128, blue 0 gives 0x000080FF.
    // The extra byte is left out.
    return uint32_t{red} | uint32_t{green} << 8 | uint32_t{blue} << 16;
}

// A high byte of 2 is how GDI marks a COLORREF as palette-relative RGB.
uint32_t Color::ToPaletteRGB() const { return 0x02000000u | ToColorRef(); }

uint32_t Color::ToRGB24() const {
    return uint32_t{red} << 16 | uint32_t{green} << 8 | uint32_t{blue};
}

uint32_t Color::ToBGRA32() const {
    return uint32_t{blue} << 24 | uint32_t{green} << 16 | uint32_t{red} << 8 | uint32_t{extra};
}

uint32_t Color::ToRGBA32() const {
    return uint32_t{red} << 24 | uint32_t{green} << 16 | uint32_t{blue} << 8 | uint32_t{extra};
}

uint32_t Color::ToARGB32() const {
    return uint32_t{extra} << 24 | uint32_t{red} << 16 | uint32_t{green} << 8 | uint32_t{blue};
}

uint32_t Color::ToABGR32() const {
    return uint32_t{extra} << 24 | uint32_t{blue} << 16 | uint32_t{green} << 8 | uint32_t{red};
}

uint32_t Color::To555() const {
    // Reordered to blue, green, red, the order the static version expects.
    const uint8_t bgr[3] = {blue, green, red};
    return To555(bgr);
}

uint32_t Color::To565() const {
    const uint8_t bgr[3] = {blue, green, red};
    return To565(bgr);
}

uint32_t Color::To555(const uint8_t* bgr) {
    // Dividing by 8 keeps a channel's top 5 bits. Red 255, green 128, blue 8 become 31, 16 and 1,
    // packed as 0x7E01; the top bit stays 0.
    return uint32_t{bgr[2]} / 8 << 10 | uint32_t{bgr[1]} / 8 << 5 | uint32_t{bgr[0]} / 8;
}

uint32_t Color::To565(const uint8_t* bgr) {
    // Green keeps 6 bits, hence the division by 4 and red's shift of 11. Red 255, green 128, blue
    // 8 give 0xFC01.
    return uint32_t{bgr[2]} / 8 << 11 | uint32_t{bgr[1]} / 4 << 5 | uint32_t{bgr[0]} / 8;
}

Color& Color::FromColorRef(uint32_t value) {
    // The high byte is ignored, so a value from ToPaletteRGB gives the same colour as one from
    // ToColorRef.
    return Set(Byte(value, 0), Byte(value, 8), Byte(value, 16), 0);
}

Color& Color::FromRGB24(uint32_t value) {
    return Set(Byte(value, 16), Byte(value, 8), Byte(value, 0), 0);
}

Color& Color::FromBGRA32(uint32_t value) {
    return Set(Byte(value, 8), Byte(value, 16), Byte(value, 24), Byte(value, 0));
}

Color& Color::FromRGBA32(uint32_t value) {
    return Set(Byte(value, 24), Byte(value, 16), Byte(value, 8), Byte(value, 0));
}

Color& Color::FromARGB32(uint32_t value) {
    return Set(Byte(value, 16), Byte(value, 8), Byte(value, 0), Byte(value, 24));
}

Color& Color::FromABGR32(uint32_t value) {
    return Set(Byte(value, 0), Byte(value, 8), Byte(value, 16), Byte(value, 24));
}

Color& Color::From555(uint32_t value) {
    // 0x7E01 gives red 255, green 128, blue 8. Low bits lost in To555 do not return: a channel of
    // 100 is stored as 12 and comes back as 96.
    return Set(Widen(value >> 10 & 0x1F, 5), Widen(value >> 5 & 0x1F, 5), Widen(value & 0x1F, 5),
               0);
}

Color& Color::From565(uint32_t value) {
    return Set(Widen(value >> 11 & 0x1F, 5), Widen(value >> 5 & 0x3F, 6), Widen(value & 0x1F, 5),
               0);
}

Color& Color::FromRGBColor(const QDRGBColor& color) {
    return Set(static_cast<uint8_t>(color.red >> 8), static_cast<uint8_t>(color.green >> 8),
               static_cast<uint8_t>(color.blue >> 8), 0);
}

Color GetSystemColor(uint32_t index) {
    // The limit follows the table's own size, so an added row is reachable without another change.
    if (index >= sizeof(kSystemColors) / sizeof(kSystemColors[0])) return Color();
    const StandardEntry& entry = kSystemColors[index];
    return Color(entry.red, entry.green, entry.blue, 0);
}

ColorPair& ColorPair::Assign(const ColorPair& other) {
    if (this != &other) {
        // Color's assignment copies the extra byte as well, although Equals does not compare it.
        first = other.first;
        second = other.second;
    }
    return *this;
}
