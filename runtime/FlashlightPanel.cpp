// The flashlight panel, its shading and scaling, and the flashlight's
// properties.
#include "runtime/FlashlightPanel.h"

#include "content/KVIcons.h"
#include "core/LayoutConstants.h"
#include "core/Region.h"
#include "graphics/PixelReader.h"
#include "objectdb/objects/Persist.h"
#include "runtime/ClipObject.h"
#include "runtime/GadgetServices.h"
#include "runtime/InventoryObjects.h"
#include "runtime/Preferences.h"
#include "runtime/RegisteredAssets.h"
#include "runtime/RuntimeContext.h"
#include "screens/CaptionTextSwitch.h"
#include "screens/ElementList.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"

namespace {

// Three flashlight properties kept here for the whole program decide how each panel refresh draws
// the beam picture. A refresh renews the picture at the scale the beam preference and lamp give,
// then combines the brightness preference with the shade into a level from 0 to 4. In beam mode
// that level is painted into the pixels; otherwise it becomes the grey of a separate shade effect
// that the layer entry draws through. Changing the properties selects the held flashlight again.
FlashlightProps gFlashlightProps;

// The inventory value while the flashlight is the item in use.
constexpr int32_t kFlashlightInventoryValue = 8;
constexpr uint8_t kBeamGreyStrong = 238;
constexpr uint8_t kBeamGreyLight = 200;

char FlashlightPreference(bool beam)
{
    const Preferences* const preferences = CurrentRuntimeContext().fPreferences;
    // Zero matches none of the preference letters, so without preferences the beam stays unscaled
    // and the brightness counts as the middle one.
    if (preferences == nullptr) return 0;
    return beam ? preferences->FlashlightBeam() : preferences->FlashlightBrightness();
}

// Blends black into every pixel of the element's frame at the grey's weight.
bool BlendBlackInto(FillElement& element, uint8_t grey)
{
    const Rect frame = element.GetBounds();
    // Of the element's own surface kind, so that the blend is the kind's.
    FillElement black;
    const int32_t kind = element.SurfaceOf()->Kind();
    // A failed clone or fill returns before the element is touched, so the caller's picture is
    // left as it was.
    if (!black.SurfaceOf()->Clone(frame, Rect(), kind, PixelDepth(PixelDepth::kScreen), false)) return false;
    if (Element::FillColor(black, Color::FromStandard(Color::kBlack)) == 0) return false;
    black.SetFill(Paint().SetBlendColor(Color(grey, grey, grey)));
    const bool drawn = black.Draw(*element.SurfaceOf(), frame, frame, RegionHolder());
    element.InvalidateRect(frame);
    return drawn;
}

}  // namespace

FlashlightPanel::FlashlightPanel() : ScreenPanel(1) {}

FlashlightPanel::~FlashlightPanel()
{
    // The layer entry refers to this panel's media member and effect, so it has to go before they
    // are destroyed.
    if (fLayer != nullptr) RemoveFromLayer(*fLayer);
}

void FlashlightPanel::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    SetCaptionTextsRunning(0, queue);
    RuntimeObject::OnActivate(event, queue);
    queue.PostShowState(1, this);
}

void FlashlightPanel::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    RectangleObject::OnDeactivate(event, queue);
    SetCaptionTextsRunning(1, queue);
}

void FlashlightPanel::Hide(ScreenEvent& event, EventQueue& queue)
{
    ScreenPanel::Hide(event, queue);
    SetShadeEffect(nullptr);
}

void FlashlightPanel::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    ScreenPanel::OnCommand(event, queue);
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) {
        screen->ShowPanel24(*this, *this, event.Code());
    }
}

int32_t FlashlightPanel::PanelAsset() const { return RegisteredAssets().fFlashlightAsset; }

void FlashlightPanel::AddToLayer(ElementList& layer)
{
    // In beam mode the shading is already in the pixels; drawing through the effect as well would
    // shade the picture twice.
    GraphicBase* const effect = gFlashlightProps.fBeamMode != 0 ? nullptr : fShadeEffect.get();
    // A command that shows the panel again finds the stage already there.
    if (layer.Contains(MediaMember())) {
        layer.RebindElement(MediaMember(), effect);
    } else {
        layer.Add(MediaMember(), Point(0, 0), effect);
    }
    fLayer = &layer;
}

void FlashlightPanel::RemoveFromLayer(ElementList& layer)
{
    layer.RemoveElement(MediaMember());
    // Removal from some other layer must not make the panel forget the one it is still shown in.
    if (fLayer == &layer) fLayer = nullptr;
}

void FlashlightPanel::SetShadeEffect(std::unique_ptr<Graphic> effect)
{
    // The entry drawing through the old effect is moved to the new one first.
    if (fLayer != nullptr && fLayer->Contains(MediaMember())) {
        fLayer->RebindElement(MediaMember(), gFlashlightProps.fBeamMode != 0 ? nullptr : effect.get());
    }
    fShadeEffect = std::move(effect);
}

// Adds the preference's base (B 0, D 2, anything else 1) to the shade, so the result stays within
// 0 to 4: D with shade 1 gives 2 + 1 = 3. A shade outside 0 to 2 gives the middle level 2,
// whatever the preference.
int32_t FlashlightPanel::ShadeLevel(char brightness, int32_t shade)
{
    if (shade < 0 || shade > 2) return 2;
    const int32_t base = brightness == 'B' ? 0 : brightness == 'D' ? 2 : 1;
    return base + shade;
}

// The lamp matters only for M and W: M shrinks to 0.6 with the lamp on and 0.72 with it off, while
// W shrinks to 0.6 only with it on. S is 0.45 either way.
double FlashlightPanel::BeamFactor(char beam, int32_t lampOn)
{
    if (beam == 'S') return 0.45;
    if (beam == 'M') return lampOn != 0 ? 0.6 : 0.72;
    if (beam == 'W' && lampOn != 0) return 0.6;
    return 1.0;
}

uint8_t FlashlightPanel::EffectGrey(int32_t level)
{
    static constexpr uint8_t kGreys[] = {80, 128, 160, 200, 220};
    // A level outside the table gets 160, the same grey as the middle level 2.
    return level >= 0 && level <= 4 ? kGreys[level] : 160;
}

void FlashlightPanel::ScalePicture(FillElement& element)
{
    KeptPicture().Renew(element, BeamFactor(FlashlightPreference(true), gFlashlightProps.fLampOn));
}

void FlashlightPanel::ShadePicture(FillElement& element, uint8_t grey) { BlendBlackInto(element, grey); }

void FlashlightPanel::ShadeBeam(FillElement& element, uint8_t grey)
{
    const Paint fill = element.GetFill();
    if (fill.Kind() != Paint::kTransparentColor) {
        BlendBlackInto(element, grey);
        return;
    }
    // The pixels of the transparent colour lie outside the beam: the shaded
    // copy goes back only where the picture has another colour.
    FillElement shaded;
    // The blend darkens a whole frame, so it runs on a copy; if copying or blending fails, the
    // picture simply stays unshaded.
    if (element.CopyImageInto(shaded, 0) == 0 || !BlendBlackInto(shaded, grey)) return;
    const Color key = fill.SolidColor();
    PixelReader original(*element.SurfaceOf());
    PixelReader dark(*shaded.SurfaceOf());
    if (!original.HasAccess() || !dark.HasAccess()) return;
    const Rect frame = element.GetBounds();
    for (int32_t y = frame.top; y < frame.bottom; ++y) {
        for (int32_t x = frame.left; x < frame.right; ++x) {
            const Point point(x, y);
            const Color pixel = original.GetPixel(point);
            // Only an exact match of all three channels counts as outside the beam; a pixel that
            // differs by one step in one channel is shaded.
            if (pixel.red == key.red && pixel.green == key.green && pixel.blue == key.blue) continue;
            original.SetPixel(point, dark.GetPixel(point));
        }
    }
    element.InvalidateRect(frame);
}

int32_t FlashlightPanel::Refresh()
{
    PrepareFrame();
    FillElement* const element = ActiveElement();
    if (element == nullptr) return 0;
    const int32_t level = ShadeLevel(FlashlightPreference(false), gFlashlightProps.fShade);
    // Renewing the picture discards earlier shading, so it must come before any of the blends
    // below.
    ScalePicture(*element);
    if (gFlashlightProps.fBeamMode != 0) {
        // Low levels darken the beam and high ones the whole picture, more strongly at the ends;
        // level 2 is left as it is. Brightness B with shade 0 gives level 0, so the beam is
        // blended at 238; D with shade 2 gives level 4, so every pixel is.
        switch (level) {
        case 0: ShadeBeam(*element, kBeamGreyStrong); break;
        case 1: ShadeBeam(*element, kBeamGreyLight); break;
        case 3: ShadePicture(*element, kBeamGreyLight); break;
        case 4: ShadePicture(*element, kBeamGreyStrong); break;
        default: break;
        }
        return FollowMedia();
    }
    // Outside beam mode the picture gets the same grey at every level; the level shows only in the
    // effect made below, for instance grey 200 for level 3.
    ShadePicture(*element, kBeamGreyLight);
    const Rect frame = element->GetBounds();
    SetFrameBounds(frame);
    SetStagePoint(frame.Center() + kLayoutInset.TopLeft());
    const uint8_t grey = EffectGrey(level);
    element->TouchSurface();
    // The new effect takes the media member's bounds, so it is made after the picture has been
    // scaled and placed.
    SetShadeEffect(std::make_unique<Graphic>(MediaMember()->GetBounds(), Color(grey, grey, grey)));
    return 1;
}

void SetFlashlightProps(int32_t beamMode, int32_t lampOn, int32_t shade, EventQueue& queue)
{
    // Stored before the test, so properties set while another item is in use still apply at the
    // next refresh.
    gFlashlightProps = FlashlightProps{beamMode, lampOn, shade};
    if (GetCurrentInventoryValue() != kFlashlightInventoryValue) return;
    if (KVInventory* const held = GetHeldIcon()) CurrentGadgetServices().SelectInv(held->fID, queue, 0);
}

void GetFlashlightProps(int32_t* beamMode, int32_t* lampOn, int32_t* shade)
{
    // Each pointer may be null when the caller doesn't want that property.
    if (beamMode != nullptr) *beamMode = gFlashlightProps.fBeamMode;
    if (lampOn != nullptr) *lampOn = gFlashlightProps.fLampOn;
    if (shade != nullptr) *shade = gFlashlightProps.fShade;
}

void SetFLightProps(int32_t mode, char lamp, char shade, EventQueue& queue)
{
    const int32_t shadeValue = shade == 'B' ? 0 : shade == 'D' ? 2 : 1;
    SetFlashlightProps(mode == 2 ? 1 : 0, lamp == 'O' ? 1 : 0, shadeValue, queue);
}
