#pragma once

#include <cstdint>
#include <memory>

#include "core/Color.h"
#include "core/PixelFormat.h"
#include "core/Rect.h"
#include "graphics/PixelAccess.h"

class SurfaceRef;

// Single pixels of whatever surface a reference holds, through the accessor that
// fits the surface's kind: graphics worlds and DIB sections have one, other
// kinds none. Without an accessor a reader reads black, writes nothing and
// describes no pixels.
class PixelReader {
public:
    // The reference is made unique first: the reader may write.
    explicit PixelReader(SurfaceRef& surface);
    explicit PixelReader(std::unique_ptr<PixelAccess> access);
    PixelReader(const PixelReader&) = delete;
    PixelReader& operator=(const PixelReader&) = delete;
    ~PixelReader();

    bool HasAccess() const { return fAccess != nullptr; }

    Color GetPixel(const Point& point) const;
    bool SetPixel(const Point& point, const Color& color);
    bool IsReady() const;
    uint8_t* BaseAddress();
    // The stored row of picture row `row`, counting from the top.
    uint8_t* RowAddress(int32_t row);
    PixelFormat Format() const;
    int32_t RowBytes() const;
    int32_t Height() const;
    int32_t BytesPerPixel() const;
    bool IsBottomUp() const;

private:
    std::unique_ptr<PixelAccess> fAccess;
};
