#include "graphics/PaletteSelection.h"

namespace {

// The stand-in's palette behind a palette; null until palettes are made there.
kestro::host::GdiPalette* GdiPaletteOf(const Palette&) { return nullptr; }

}  // namespace

PaletteSelection::PaletteSelection(DcSurface& dc, const Palette& palette) : fDc(dc) {
    if (!palette.IsValid() || dc.GetDc() == nullptr) return;
    fOld = dc.SelectPalette(GdiPaletteOf(palette), 0);
    if (fOld == nullptr) return;
    dc.RealizePalette();
}

PaletteSelection::~PaletteSelection() {
    if (fOld != nullptr) fDc.SelectPalette(fOld, 0);
}
