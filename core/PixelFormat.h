#pragma once

#include <cstdint>

// Bits per pixel. 0 is no depth. A requested depth may also be 33 (the
// screen's depth) or 34 (whatever default the caller supplies); Choose
// resolves both.
class PixelDepth {
public:
    static constexpr int32_t kScreen = 33;
    static constexpr int32_t kCallerDefault = 34;

    constexpr PixelDepth() = default;
    constexpr PixelDepth(int32_t bits) : fBits(bits) {}
    constexpr PixelDepth(const PixelDepth&) = default;
    constexpr PixelDepth& operator=(const PixelDepth&) = default;

    constexpr int32_t Value() const { return fBits; }
    constexpr int32_t Get() const { return fBits; }
    // Entries of a colour table of this depth; asked only for depths up to 8.
    constexpr uint32_t ColorCount() const { return uint32_t{1} << (fBits & 31); }

    constexpr bool operator==(const PixelDepth& other) const { return fBits == other.fBits; }
    constexpr bool operator!=(const PixelDepth& other) const { return fBits != other.fBits; }
    constexpr bool operator<(const PixelDepth& other) const { return fBits < other.fBits; }
    constexpr bool operator>(const PixelDepth& other) const { return fBits > other.fBits; }
    constexpr bool operator<=(const PixelDepth& other) const { return fBits <= other.fBits; }
    constexpr bool operator>=(const PixelDepth& other) const { return fBits >= other.fBits; }

    // 33 gives the screen's depth, 34 gives fallback; anything else is kept.
    // The fallback is not resolved again, even when it is 33.
    static PixelDepth Choose(const PixelDepth& request, const PixelDepth& fallback);

    // The layout a depth has when nothing else says: 1, 2, 4, 8, 16, 24 and 32
    // bits give 1, 2, 3, 4, 11, 14 and 17; anything else 0.
    class PixelFormat& ToPixelFormat(class PixelFormat& format) const;

private:
    int32_t fBits = 0;
};

// How the bits of a pixel are laid out, as a code:
//    0  none
//    1-4   indexed through a colour table, 1, 2, 4, 8 bits
//    5-8   grey, 1, 2, 4, 8 bits
//    9, 11 16-bit 5-5-5 word (bit 15 clear)   10, 12 16-bit 5-6-5 word
//   13 bytes red, green, blue                 14 bytes blue, green, red
//   15 bytes extra, red, green, blue          16 bytes extra, blue, green, red
//   17 bytes blue, green, red, extra          18 bytes red, green, blue, extra
// 16-bit words are in the machine's byte order. The extra byte is a 32-bit
// pixel's fourth channel, QuickTime's alpha position.
class PixelFormat {
public:
    static constexpr uint32_t kLastCode = 18;

    constexpr PixelFormat(uint32_t code = 0) : fCode(code) {}
    constexpr PixelFormat(const PixelFormat&) = default;
    constexpr PixelFormat& operator=(const PixelFormat&) = default;

    constexpr uint32_t Kind() const { return fCode; }
    constexpr bool Equals(const PixelFormat& other) const { return fCode == other.fCode; }
    constexpr bool operator==(const PixelFormat& other) const { return fCode == other.fCode; }
    constexpr bool operator!=(const PixelFormat& other) const { return fCode != other.fCode; }
    // Signed comparison of the codes.
    constexpr bool operator>(const PixelFormat& other) const {
        return static_cast<int32_t>(fCode) > static_cast<int32_t>(other.fCode);
    }

    // 0 for code 0 and for codes above 18.
    PixelDepth Depth() const;
    bool IsIndexed() const { return fCode >= 1 && fCode <= 4; }
    bool IsGrey() const { return fCode >= 5 && fCode <= 8; }
    // Codes 9 to 18: pixels that carry their colour themselves.
    bool IsDirect() const { return fCode >= 9 && fCode <= kLastCode; }

    // QuickTime pixel types: 1, 2, 4, 8 (indexed), 33, 34, 36, 40 (grey), 16,
    // 24, 32, and four-character codes (first character in the high byte).
    // FromPixMap takes the pixel map's type, or its pixel size when the type is 0.
    static PixelFormat FromPixMap(uint32_t pixelType, int32_t pixelSize);
    uint32_t ToPixelType() const;
    // The same table by code: 0 and codes above 18 give 0.
    static uint32_t QuickTimeFormat(uint32_t code);
    // The layout of a display of that depth.
    static PixelFormat FromDeviceDepth(const PixelDepth& depth);
    // A DirectDraw pixel format description: flags (2: indexed entries are
    // grey; 1: the pixels carry alpha), RGB bit count and the three masks.
    static PixelFormat FromDirectDraw(uint32_t flags, uint32_t bitCount, uint32_t redMask,
                                      uint32_t greenMask, uint32_t blueMask);

private:
    uint32_t fCode = 0;
};

constexpr uint32_t FourCharCode(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 |
           uint32_t(uint8_t(d));
}
