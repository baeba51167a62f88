#pragma once

// A palette selected and realised into a device context for one operation; the
// device context's previous palette is selected back when it goes. An empty
// palette selects nothing.

#include "graphics/DcSurface.h"
#include "graphics/Palette.h"

class PaletteSelection {
public:
    PaletteSelection(DcSurface& dc, const Palette& palette);
    ~PaletteSelection();
    PaletteSelection(const PaletteSelection&) = delete;
    PaletteSelection& operator=(const PaletteSelection&) = delete;

private:
    DcSurface& fDc;
    kestro::host::GdiPalette* fOld = nullptr;
};
