#pragma once

#include <cstdint>

// GDI's raster operations, computed bit by bit on pixel values that are already
// in the destination's encoding.
//
// A ternary operation (ROP3) is named by a byte: bit i of the byte is the result
// for pattern bit p, source bit s and destination bit d where i = p*4 + s*2 + d.
// The byte sits in bits 16-23 of the 32-bit codes the blits take. A binary mix
// mode (ROP2, 1..16) is the same over pen and destination: bit (p*2 + d) of
// mode-1.
namespace kestro::host {

constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr uint32_t kSrcPaint = 0x00EE0086;
constexpr uint32_t kSrcAnd = 0x008800C6;
constexpr uint32_t kSrcInvert = 0x00660046;
constexpr uint32_t kSrcErase = 0x00440328;
constexpr uint32_t kNotSrcCopy = 0x00330008;
constexpr uint32_t kNotSrcErase = 0x001100A6;
constexpr uint32_t kMergeCopy = 0x00C000CA;
constexpr uint32_t kMergePaint = 0x00BB0226;
constexpr uint32_t kPatCopy = 0x00F00021;
constexpr uint32_t kPatPaint = 0x00FB0A09;
constexpr uint32_t kPatInvert = 0x005A0049;
constexpr uint32_t kDstInvert = 0x00550009;
constexpr uint32_t kBlackness = 0x00000042;
constexpr uint32_t kWhiteness = 0x00FF0062;
// MaskBlt's code for "keep the destination where the mask is 1, copy the
// source where it is 0".
constexpr uint32_t kMaskedSrcCopy = 0xCCAA0029;

// Binary mix modes.
enum : int32_t {
    kR2Black = 1,
    kR2NotMergePen,
    kR2MaskNotPen,
    kR2NotCopyPen,
    kR2MaskPenNot,
    kR2Not,
    kR2XorPen,
    kR2NotMaskPen,
    kR2MaskPen,
    kR2NotXorPen,
    kR2Nop,
    kR2MergeNotPen,
    kR2CopyPen,
    kR2MergePenNot,
    kR2MergePen,
    kR2White,
};

constexpr uint8_t Rop3Index(uint32_t rop) { return uint8_t(rop >> 16); }
// A four-operand code: the foreground operation applies where the mask bit is 1,
// the background operation where it is 0.
constexpr uint8_t Rop4Foreground(uint32_t rop) { return uint8_t(rop >> 16); }
constexpr uint8_t Rop4Background(uint32_t rop) { return uint8_t(rop >> 24); }

constexpr bool Rop3UsesSource(uint8_t index) { return ((index >> 2) & 0x33) != (index & 0x33); }
constexpr bool Rop3UsesPattern(uint8_t index) { return ((index >> 4) & 0x0F) != (index & 0x0F); }

uint32_t ApplyRop3(uint8_t index, uint32_t pattern, uint32_t source, uint32_t destination);
// Modes outside 1..16 leave the destination as it is.
uint32_t ApplyRop2(int32_t mode, uint32_t pen, uint32_t destination);

}  // namespace kestro::host
