#pragma once

// Bitmap files that the engine's loader and the picture tool must read alike:
// each either a 2 x 2 picture (its colours, top row first, as 0xRRGGBB) or a
// file refused with a reason that names what is wrong.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/graphics/BmpBytes.h"

namespace bitmap_cases {

struct BitmapCase {
    const char* name;
    BmpSpec spec;
    std::vector<uint32_t> colours;  // empty: refused
    const char* refusal = "";       // words the reason holds
};

inline std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(char(v));
    return s;
}

inline std::string Words16(std::initializer_list<uint32_t> values) {
    std::string s;
    for (uint32_t v : values) PutLe(s, v, 2);
    return s;
}

inline std::string Words32(std::initializer_list<uint32_t> values) {
    std::string s;
    for (uint32_t v : values) PutLe(s, v, 4);
    return s;
}

// A 2 x 2 bitmap; a negative height stores the rows top-down.
inline BmpSpec Bitmap(int32_t height, uint16_t depth, uint32_t compression, std::vector<uint32_t> colours,
                      std::string pixels) {
    BmpSpec spec;
    spec.width = 2;
    spec.height = height;
    spec.depth = depth;
    spec.compression = compression;
    spec.colors = std::move(colours);
    if (depth <= 8) spec.colorsUsed = uint32_t(spec.colors.size());
    spec.pixels = std::move(pixels);
    return spec;
}

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

inline std::vector<BitmapCase> Cases() {
    // Colour-table entries are blue in the low byte, as the colours here.
    const std::vector<uint32_t> table = {kRed, kGreen, kBlue};
    return {
        {"eight_bits_top_down", Bitmap(-2, 8, 0, table, Bytes({0, 1, 0, 0, 2, 2, 0, 0})),
         {kRed, kGreen, kBlue, kBlue}},
        {"eight_bits_bottom_up", Bitmap(2, 8, 0, table, Bytes({0, 1, 0, 0, 2, 2, 0, 0})),
         {kBlue, kBlue, kRed, kGreen}},
        {"twenty_four_bits_top_down",
         Bitmap(-2, 24, 0, {}, Bytes({0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0})),
         {kRed, kGreen, kBlue, kWhite}},
        {"sixteen_bits_565", Bitmap(-2, 16, 3, {0xF800, 0x07E0, 0x001F}, Words16({0xF800, 0x07E0, 0x001F, 0xFFFF})),
         {kRed, kGreen, kBlue, kWhite}},
        // Four bits a colour: 8 of 15 is 136 of 255.
        {"sixteen_bits_444", Bitmap(-2, 16, 3, {0x0F00, 0x00F0, 0x000F}, Words16({0x0F00, 0x00F0, 0x000F, 0x0888})),
         {kRed, kGreen, kBlue, 0x888888}},
        // Blue highest, two bits of red at the bottom, bottom-up.
        {"sixteen_bits_odd_fields", Bitmap(2, 16, 3, {0x0003, 0x01FC, 0xFE00}, Words16({0xFE00, 0x0000, 0x0003, 0x01FC})),
         {kRed, kGreen, kBlue, 0x000000}},
        {"thirty_two_bits_rgb", Bitmap(-2, 32, 3, {0xFF, 0xFF00, 0xFF0000}, Words32({0xFF, 0xFF00, 0xFF0000, 0x808080})),
         {kRed, kGreen, kBlue, 0x808080}},
        // The masks in the high bytes, bottom-up.
        {"thirty_two_bits_high_masks",
         Bitmap(2, 32, 3, {0xFF000000, 0xFF0000, 0xFF00}, Words32({0x0000FF00, 0x80808000, 0xFF000000, 0x00FF0000})),
         {kRed, kGreen, kBlue, 0x808080}},
        {"thirty_two_bits_555", Bitmap(-2, 32, 3, {0x7C00, 0x03E0, 0x001F}, Words32({0x7C00, 0x03E0, 0x001F, 0x7FFF})),
         {kRed, kGreen, kBlue, kWhite}},
        {"rle8", Bitmap(2, 8, 1, table, Bytes({2, 1, 0, 0, 2, 2, 0, 0, 0, 1})), {}, "RLE8"},
        {"rle4", Bitmap(2, 4, 2, table, Bytes({2, 0x12, 0, 0, 2, 0x22, 0, 1})), {}, "RLE4"},
        {"ten_bit_masks", Bitmap(-2, 32, 3, {0x3FF00000, 0xFFC00, 0x3FF}, Words32({0, 0, 0, 0})), {},
         "runs of 1 to 8 bits"},
        {"masks_with_holes", Bitmap(-2, 16, 3, {0xF00F, 0x00F0, 0x0F00}, Words16({0, 0, 0, 0})), {},
         "runs of 1 to 8 bits"},
        {"overlapping_masks", Bitmap(-2, 32, 3, {0xFF0000, 0xFF00, 0xFF00}, Words32({0, 0, 0, 0})), {},
         "runs of 1 to 8 bits"},
    };
}

}  // namespace bitmap_cases
