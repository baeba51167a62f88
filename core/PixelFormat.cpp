/*
 * Translates between pixel depths, QuickTime pixel types, DirectDraw descriptions and the layout
 * codes of PixelFormat. The depth and QuickTime conversions are lookups in PixelBuffer, so the
 * tables stay in one place, while the DirectDraw conversion is decided here from bit count, flags
 * and masks. Plain numbers returned by these functions become PixelFormat or PixelDepth through
 * their implicit constructors.
 */
#include "core/PixelFormat.h"

#include "core/CoreEnvironment.h"
#include "host/raster/PixelBuffer.h"

PixelDepth PixelDepth::Choose(const PixelDepth& request, const PixelDepth& fallback) {
    if (request.fBits == kScreen) return PixelDepth(GetCoreEnvironment().ScreenDepth());
    if (request.fBits == kCallerDefault) return fallback;
    return request;
}

PixelFormat& PixelDepth::ToPixelFormat(PixelFormat& format) const {
    format = PixelFormat::FromDeviceDepth(*this);
    return format;
}

PixelDepth PixelFormat::Depth() const { return kestro::host::PixelBuffer::BitsPerPixel(fCode); }

PixelFormat PixelFormat::FromPixMap(uint32_t pixelType, int32_t pixelSize) {
    // A type of 0 falls back to the pixel size, which works because plain sizes are themselves
    // pixel types: type 0 with size 32 is looked up as 32.
    const uint32_t type = pixelType != 0 ? pixelType : static_cast<uint32_t>(pixelSize);
    return kestro::host::PixelBuffer::LayoutOfPixelType(type);
}

uint32_t PixelFormat::ToPixelType() const { return QuickTimeFormat(fCode); }

uint32_t PixelFormat::QuickTimeFormat(uint32_t code) { return kestro::host::PixelBuffer::PixelTypeOfLayout(code); }

PixelFormat PixelFormat::FromDeviceDepth(const PixelDepth& depth) {
    return kestro::host::PixelBuffer::LayoutForDeviceDepth(depth.Value());
}

PixelFormat PixelFormat::FromDirectDraw(uint32_t flags, uint32_t bitCount, uint32_t redMask,
                                        uint32_t greenMask, uint32_t blueMask) {
    const bool grey = (flags & 2) != 0;
    const bool alpha = (flags & 1) != 0;
    auto masks = [&](uint32_t r, uint32_t g, uint32_t b) {
        return redMask == r && greenMask == g && blueMask == b;
    };
    // Up to 8 bits the masks are ignored and only the grey flag matters: 8 bits give 8 with flag 2
    // set, otherwise 4.
    switch (bitCount) {
        case 1:
            return grey ? 5 : 1;
        case 2:
            return grey ? 6 : 2;
        case 4:
            return grey ? 7 : 3;
        case 8:
            return grey ? 8 : 4;
        case 16:
            if (masks(0xF800, 0x7E0, 0x1F)) return 12;
            if (masks(0x1F, 0x7E0, 0xF800)) return 10;
            if (masks(0x7C00, 0x3E0, 0x1F)) return 11;
            if (masks(0x1F, 0x3E0, 0x7C00)) return 9;
            return 0;
        case 24:
            // A 24-bit count with the alpha flag is matched against the four-byte layouts below,
            // so masks FF0000, FF00, FF give 17 instead of 14.
            if (!alpha) {
                if (masks(0xFF0000, 0xFF00, 0xFF)) return 14;
                if (masks(0xFF, 0xFF00, 0xFF0000)) return 13;
                return 0;
            }
            [[fallthrough]];
        case 32:
            if (masks(0xFF0000, 0xFF00, 0xFF)) return 17;
            if (masks(0xFF, 0xFF00, 0xFF0000)) return 18;
            if (masks(0xFF000000, 0xFF0000, 0xFF00)) return 16;
            if (masks(0xFF00, 0xFF0000, 0xFF000000)) return 15;
            return 0;
        default:
            return 0;
    }
}
