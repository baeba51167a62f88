#pragma once

// The untouched picture of a panel's element. The flashlight and binocular
// panels scale and shade their element's picture at every refresh; each
// refresh starts again from the picture the element had when it was first
// kept, so changes never pile up.
// (1) The kept picture is a private copy: nothing drawn into the element
//     afterwards reaches it.
// (2) Keeping another element forgets the first one's picture.

#include "core/Rect.h"
#include "media/FillElement.h"

class PanelPicture {
public:
    // Width and height times the factor, truncated; an odd width makes both
    // width and height one larger.
    static Size ScaledSize(const Size& size, double factor);

    // Gives the element a fresh picture made from its kept one (kept now when
    // this element has none yet): scaled by the factor to ScaledSize, or an
    // unscaled copy when the factor is 1. False when the element has no
    // picture to keep or nothing could be drawn.
    bool Renew(FillElement& element, double factor);
    // Gives the element back its kept picture and forgets it.
    void Restore();
    // Forgets the kept picture without touching the element.
    void Forget();

    bool Holds(const FillElement& element) const { return fElement == &element; }
    // The kept picture's frame; empty when nothing is kept.
    Rect OriginalFrame();

private:
    FillElement* fElement = nullptr;
    FillElement fOriginal;
};
