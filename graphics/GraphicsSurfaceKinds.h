#pragma once

#include <cstdint>

#include "core/Surface.h"

// The kinds of surface the graphics layer makes for SurfaceRef, by kind code.
// A surface made for code N answers N from Kind() and is an object of that
// kind's class: the copy routing between surfaces relies on it.
class GraphicsSurfaceKinds : public SurfaceKinds {
public:
    // 0 to 5 make their own kind; every other code a graphics world. Null for
    // a kind that cannot be made.
    Surface* MakeSurface(int32_t kind) override;
    int32_t CopyAlpha(Surface& source, Surface& destination, const PixelDepth& depth) override;
    int32_t ConvertToGrey(Surface& source, Surface& destination) override;
};

// Installs the graphics layer's kinds for the rest of the program (the app and
// the graphics tests call it); calling it again changes nothing.
void InstallGraphicsSurfaceKinds();
