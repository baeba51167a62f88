/*
 * Picks the accessor that fits a surface's kind and forwards questions about pixels, rows and
 * layout to it. The choice is made once, at construction, and the reader owns the result. Each
 * forwarding method tests for a missing accessor itself and then answers black, false, null, 0 or
 * a default format.
 */
#include "graphics/PixelReader.h"

#include <utility>

#include "core/SurfaceRef.h"
#include "graphics/DibSurface.h"
#include "graphics/GWorldSurface.h"

namespace {

std::unique_ptr<PixelAccess> AccessFor(Surface* surface) {
    if (surface == nullptr) return nullptr;
    switch (surface->Kind()) {
        case Surface::kGWorld:
            // The cast confirms what the kind claims: a surface of another class gets no accessor
            // instead of being read as something it is not.
            if (const auto* world = dynamic_cast<const GWorldSurface*>(surface)) {
                if (world->IsValid() != 0) return std::make_unique<GWorldPixelAccess>(*world);
            }
            return nullptr;
        case Surface::kDib:
            // No validity test is needed as for a world, since this accessor copes with a surface
            // that has no section.
            if (const auto* dib = dynamic_cast<const DibSurface*>(surface)) return std::make_unique<DibPixelAccess>(*dib);
            return nullptr;
        default:
            return nullptr;
    }
}

}  // namespace

PixelReader::PixelReader(SurfaceRef& surface) : fAccess(AccessFor(surface.Get())) {}

// Takes over ownership; a null accessor is accepted and leaves a reader without access.
PixelReader::PixelReader(std::unique_ptr<PixelAccess> access) : fAccess(std::move(access)) {}

PixelReader::~PixelReader() = default;

Color PixelReader::GetPixel(const Point& point) const {
    return fAccess != nullptr ? fAccess->GetPixel(point) : Color();
}

bool PixelReader::SetPixel(const Point& point, const Color& color) {
    return fAccess != nullptr && fAccess->SetPixel(point, color);
}

// Holding an accessor is not enough, because PixelAccess itself answers false until a derived
// class overrides IsReady.
bool PixelReader::IsReady() const { return fAccess != nullptr && fAccess->IsReady(); }

uint8_t* PixelReader::BaseAddress() { return fAccess != nullptr ? fAccess->WriteBase() : nullptr; }

uint8_t* PixelReader::RowAddress(int32_t row) {
    return fAccess != nullptr ? fAccess->RowAddress(row) : nullptr;
}

PixelFormat PixelReader::Format() const { return fAccess != nullptr ? fAccess->Format() : PixelFormat(); }

int32_t PixelReader::RowBytes() const { return fAccess != nullptr ? fAccess->RowBytes() : 0; }

int32_t PixelReader::Height() const { return fAccess != nullptr ? fAccess->Height() : 0; }

int32_t PixelReader::BytesPerPixel() const { return fAccess != nullptr ? fAccess->BytesPerPixel() : 0; }

bool PixelReader::IsBottomUp() const { return fAccess != nullptr && fAccess->IsBottomUp(); }
