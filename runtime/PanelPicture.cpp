// The kept picture of a panel's element and the scaled copies made from it.
#include "runtime/PanelPicture.h"

#include <cmath>

#include "core/PixelFormat.h"
#include "core/Region.h"

// Makes each changed picture from a kept original instead of from the last result. Renew copies
// the original on its first call for an element, then draws it at the wanted size into a new
// surface, which the element gets; Restore puts the original back. The element is known by its
// address alone and is not owned, so it must outlive the keeping or be dropped with Forget.
Size PanelPicture::ScaledSize(const Size& size, double factor)
{
    auto width = static_cast<int32_t>(std::trunc(size.width * factor));
    auto height = static_cast<int32_t>(std::trunc(size.height * factor));
    // For example, 101 by 50 at 1.5 truncates to 151 by 75 and becomes 152 by 76, while 100 by 51
    // gives 150 by 76 and stays.
    if (width % 2 != 0) {
        ++width;
        ++height;
    }
    return Size(width, height);
}

bool PanelPicture::Renew(FillElement& element, double factor)
{
    if (fElement != &element) {
        Forget();
        if (element.CopyImageInto(fOriginal, 0) == 0) return false;
        // Set only after the copy worked, so a failed copy leaves nothing kept and the next call
        // tries again.
        fElement = &element;
    }
    const Rect frame = fOriginal.GetBounds();
    Rect target = frame;
    target.MoveToOrigin();
    if (factor != 1.0) {
        const Size size = ScaledSize(Size(frame.Width(), frame.Height()), factor);
        target = Rect(0, 0, size.width, size.height);
    }
    // The fresh picture is of the kept one's surface kind.
    FillElement fresh;
    const int32_t kind = fOriginal.SurfaceOf()->Kind();
    if (!fresh.SurfaceOf()->Clone(target, Rect(), kind, PixelDepth(PixelDepth::kScreen), false)) return false;
    if (!fOriginal.Draw(*fresh.SurfaceOf(), frame, target, RegionHolder())) return false;
    // The element changes only here, after both steps worked; a false return above leaves it
    // showing what it had.
    element.SetSurface(*fresh.SurfaceOf());
    return true;
}

void PanelPicture::Restore()
{
    // Must come before Forget, which closes the kept picture.
    if (fElement != nullptr) fElement->SetSurface(*fOriginal.SurfaceOf());
    Forget();
}

void PanelPicture::Forget()
{
    fElement = nullptr;
    fOriginal.Close();
}

Rect PanelPicture::OriginalFrame() { return fElement != nullptr ? fOriginal.GetBounds() : Rect(); }
