#pragma once

// Single pixels of a surface as colours, whatever the surface's layout, and the
// addresses of its rows. Each kind of surface that hands out its pixels derives
// an accessor and answers the description slots; reading, writing and row
// addresses are built here once on top of them. DibPixelAccess serves DIB
// sections; graphics worlds have their own.
//
// (1) Every pixel or row asked for lies inside the pixels the accessor
//     describes, or nothing is read or written: GetPixel answers black,
//     SetPixel false and RowAddress null. Callers are meant to stay inside the
//     surface, but a coordinate that strays must not reach other memory.
// (2) A point's y is the stored row index; only RowAddress turns a picture row
//     into a stored one for bottom-up pixels.

#include <cstdint>

#include "core/Color.h"
#include "core/EmptyBase.h"
#include "core/PixelFormat.h"
#include "core/Rect.h"
#include "graphics/DibInfo.h"

class PixelAccess : public EmptyBase {
public:
    virtual ~PixelAccess() = 0;

    // Black (all four bytes 0) when there are no pixels, the layout is not a
    // direct one (codes 9 to 18) or the point lies outside.
    virtual Color GetPixel(const Point& point) const;
    // True when the pixel lies inside the pixels there are; indexed and grey
    // layouts then write nothing yet still answer true.
    virtual bool SetPixel(const Point& point, const Color& color);

    virtual bool IsReady() const { return false; }
    virtual uint8_t* WriteBase() { return nullptr; }
    virtual const uint8_t* ReadBase() const { return nullptr; }
    // The stored row of picture row `row`, counting from the top.
    virtual uint8_t* RowAddress(int32_t row);
    virtual const uint8_t* ReadRowAddress(int32_t row) const;
    virtual PixelFormat Format() const { return PixelFormat(); }
    virtual int32_t RowBytes() const { return 0; }
    virtual int32_t Height() const { return 0; }
    virtual int32_t BytesPerPixel() const { return 0; }
    virtual bool IsBottomUp() const { return false; }

protected:
    PixelAccess() = default;
    PixelAccess(const PixelAccess&) = default;
    PixelAccess& operator=(const PixelAccess&) = default;

private:
    // The byte offset of a point from the base, or -1 when the pixel (as many
    // bytes as the layout reads) is not inside the rows.
    int64_t OffsetOf(const Point& point) const;
    int64_t RowOffsetOf(int32_t row) const;
};

// The pixels of a DIB section as its header describes them. The header is
// copied when the accessor is made, so a later change to the surface's header
// is not seen; a surface without a section gives a null pixel pointer, and the
// accessor then reads black and writes nothing.
class DibSurface;

class DibPixelAccess : public PixelAccess {
public:
    DibPixelAccess(const DibInfo& info, uint8_t* pixels);
    explicit DibPixelAccess(const DibSurface& surface);

    bool IsReady() const override { return true; }
    uint8_t* WriteBase() override { return fPixels; }
    const uint8_t* ReadBase() const override { return fPixels; }
    // Depths 1, 2, 4, 8 give 1 to 4; 16 gives 11 with 5-5-5 masks, 12 with
    // 5-6-5 masks and 0 without masks; 24 gives 14; 32 gives 18, the byte
    // order of the masks DIB headers are given; any other depth 0.
    PixelFormat Format() const override;
    int32_t RowBytes() const override;
    // Rows of the image, whichever way they are stored.
    int32_t Height() const override { return fInfo.Height(); }
    int32_t BytesPerPixel() const override;
    // Also true when there is no header, as a DIB's rows are by default.
    bool IsBottomUp() const override { return fInfo.IsBottomUp(); }

private:
    DibInfo fInfo;
    uint8_t* fPixels;
};
