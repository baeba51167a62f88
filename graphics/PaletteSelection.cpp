/*
 * Selects and realises a palette while the object lives; a null fOld tells the destructor that
 * nothing needs selecting back.
 */
#include "graphics/PaletteSelection.h"

PaletteSelection::PaletteSelection(DcSurface& dc, const Palette& palette) : fDc(dc) {
    if (!palette.IsValid() || dc.GetDc() == nullptr) return;
    fOld = dc.SelectPalette(palette.Handle(), 0);
    if (fOld == nullptr) return;
    dc.RealizePalette();
}

PaletteSelection::~PaletteSelection() {
    if (fOld != nullptr) fDc.SelectPalette(fOld, 0);
}
