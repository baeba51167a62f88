// The kept picture of a panel's element and the scaled copies made from it.
#include "runtime/PanelPicture.h"

#include <cmath>

#include "core/PixelFormat.h"
#include "core/Region.h"

Size PanelPicture::ScaledSize(const Size& size, double factor)
{
    auto width = static_cast<int32_t>(std::trunc(size.width * factor));
    auto height = static_cast<int32_t>(std::trunc(size.height * factor));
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
        fElement = &element;
    }
    const Rect frame = fOriginal.GetBounds();
    Rect target = frame;
    target.MoveToOrigin();
    if (factor != 1.0) {
        const Size size = ScaledSize(Size(frame.Width(), frame.Height()), factor);
        target = Rect(0, 0, size.width, size.height);
    }
    FillElement fresh;
    if (Element::PrepareSurface(fresh, target, PixelDepth(PixelDepth::kScreen)) == 0) return false;
    if (!fOriginal.Draw(*fresh.SurfaceOf(), frame, target, RegionHolder())) return false;
    element.SetSurface(*fresh.SurfaceOf());
    return true;
}

void PanelPicture::Restore()
{
    if (fElement != nullptr) fElement->SetSurface(*fOriginal.SurfaceOf());
    Forget();
}

void PanelPicture::Forget()
{
    fElement = nullptr;
    fOriginal.Close();
}

Rect PanelPicture::OriginalFrame() { return fElement != nullptr ? fOriginal.GetBounds() : Rect(); }
