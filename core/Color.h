#pragma once

#include <cstdint>

#include "core/EmptyBase.h"

// QuickTime's colour: three 16-bit channels.
struct QDRGBColor {
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
};

// A colour laid out as a Windows RGBQUAD (blue, green, red, extra), so that it can
// be copied straight into DIB colour tables. `extra` is 0 in every colour built
// from red, green and blue; it carries a blend level and the fourth channel of
// 32-bit pixels.
class Color : public EmptyBase {
public:
    // Indexes of the standard table that code asks for by number.
    static constexpr uint32_t kWhite = 0;
    static constexpr uint32_t kBlue = 3;
    static constexpr uint32_t kRed = 6;
    static constexpr uint32_t kBlack = 18;
    static constexpr uint32_t kStandardCount = 19;

    constexpr Color() = default;
    constexpr Color(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0)
        : blue(b), green(g), red(r), extra(a) {}
    constexpr Color(const Color&) = default;
    Color& operator=(const Color& other) { return Assign(other); }

    // A colour of the standard table; all zero for an index past its end.
    static Color FromStandard(uint32_t index);
    // SetStandard on the colour, then the colour itself.
    static Color& FromStandardIndex(Color& color, uint32_t index);

    Color& Assign(const Color& other);
    // Red, green and blue from the standard table and extra 0; an index past the
    // table changes nothing.
    Color& SetStandard(uint32_t index);
    Color& Set(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    void SetRed(uint8_t value) { red = value; }
    void SetGreen(uint8_t value) { green = value; }
    void SetBlue(uint8_t value) { blue = value; }
    // The four bytes as they lie in memory: blue is the value's low byte.
    Color& SetRaw(uint32_t value);

    void CopyTo(Color& target) const { target.Assign(*this); }
    void CopyFrom(const Color& source) { Assign(source); }
    // Blue, green and red only: the target keeps its extra byte.
    void CopyRGB(Color& target) const;

    // Red, green and blue; the extra byte is not compared.
    bool Equals(const Color& other) const;
    bool NotEquals(const Color& other) const { return !Equals(other); }
    bool operator==(const Color& other) const { return Equals(other); }
    bool IsGrey() const { return red == green && green == blue; }

    // GDI forms.
    uint32_t ToColorRef() const;
    uint32_t ToPaletteRGB() const;
    // Pixel forms, named by their channels from the most significant byte down.
    uint32_t ToRGB24() const;
    uint32_t ToBGRA32() const;
    uint32_t ToRGBA32() const;
    uint32_t ToARGB32() const;
    uint32_t ToABGR32() const;
    uint32_t To555() const;
    uint32_t To565() const;
    // The same on three bytes in a colour's order: blue, green, red.
    static uint32_t To555(const uint8_t* bgr);
    static uint32_t To565(const uint8_t* bgr);

    // Each sets all four bytes; extra is 0 unless the form has a fourth channel.
    Color& FromColorRef(uint32_t value);
    Color& FromRGB24(uint32_t value);
    Color& FromBGRA32(uint32_t value);
    Color& FromRGBA32(uint32_t value);
    Color& FromARGB32(uint32_t value);
    Color& FromABGR32(uint32_t value);
    // 16-bit pixels; a channel whose bits are all ones gives 255.
    Color& From555(uint32_t value);
    Color& From565(uint32_t value);
    // Each channel is the high byte of QuickTime's 16-bit one.
    Color& FromRGBColor(const QDRGBColor& color);

    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t extra = 0;
};

// The colour of a Windows system colour index, extra 0. There is no desktop
// theme to ask, so these are the classic default scheme's colours; an index
// outside it gives black.
Color GetSystemColor(uint32_t index);

// Two colours side by side: a text's foreground and background, or a transparent
// colour.
class ColorPair : public EmptyBase {
public:
    ColorPair() = default;
    explicit ColorPair(const Color& color) : first(color), second(color) {}
    ColorPair(const ColorPair&) = default;
    ColorPair& operator=(const ColorPair& other) { return Assign(other); }

    ColorPair& Assign(const ColorPair& other);
    void SetFirst(const Color& color) { first.Assign(color); }
    void SetSecond(const Color& color) { second.Assign(color); }
    Color* SecondRef() { return &second; }

    bool Equals(const ColorPair& other) const {
        return first.Equals(other.first) && second.Equals(other.second);
    }
    bool NotEquals(const ColorPair& other) const { return !Equals(other); }
    bool operator==(const ColorPair& other) const { return Equals(other); }

    Color first;
    Color second;
};
