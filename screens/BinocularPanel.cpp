// The binocular panel and the special-view switch.
#include "screens/BinocularPanel.h"

#include <array>

#include "core/Color.h"
#include "core/LayoutConstants.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/Kind4Object.h"
#include "runtime/Preferences.h"
#include "runtime/RegisteredAssets.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/CaptionTextSwitch.h"
#include "screens/MagnifierEffect.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

namespace {

// What SpecialViewSwitch does for a matching row: nothing, give the view object another asset, or
// exchange the asset of a running player.
enum class SpecialViewAction { kNone, kSwitchView, kSwitchPlayer };

// One special view: the values that name it (a pair of twins gives both),
// its result code, and what a switch does: go to fUpwards or fDownwards.
struct SpecialViewRow {
    std::array<int32_t, 2> fValues;
    int32_t fResultCode;
    SpecialViewAction fAction;
    int32_t fUpwards;
    int32_t fDownwards;
};

// A row for a single view repeats its value instead of leaving a 0, because 0 is what
// CurrentSpecialViewValue gives without a screen manager and must match no row. Where there is a
// pair, either twin finds the row, so a switch can be asked for from both sides: at 19684 or 70712
// alike, upwards leads to 70712 and downwards to 19684.
constexpr std::array<SpecialViewRow, 9> kSpecialViews{{
    {{1228, 1228}, 1, SpecialViewAction::kNone, 0, 0},
    {{1236, 1236}, 1, SpecialViewAction::kNone, 0, 0},
    {{84307, 84307}, 1, SpecialViewAction::kNone, 0, 0},
    {{1, 1}, 2, SpecialViewAction::kNone, 0, 0},
    {{7878, 7879}, 2, SpecialViewAction::kSwitchView, 7878, 7879},
    {{19684, 70712}, 2, SpecialViewAction::kSwitchView, 70712, 19684},
    {{19688, 70710}, 2, SpecialViewAction::kSwitchView, 70710, 19688},
    {{19692, 71914}, 2, SpecialViewAction::kSwitchView, 71914, 19692},
    // The playing asset moves from the one to the other.
    {{23486, 70706}, 2, SpecialViewAction::kSwitchPlayer, 70706, 23486},
}};

const SpecialViewRow* SpecialViewRowOf(int32_t value)
{
    for (const SpecialViewRow& row : kSpecialViews) {
        if (row.fValues[0] == value || row.fValues[1] == value) return &row;
    }
    return nullptr;
}

int32_t CurrentSpecialViewValue()
{
    const ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
    return screen != nullptr ? screen->SpecialViewValue() : 0;
}

// How much the binoculars' picture shrinks for a Flashlight Beam value.
double BinocularFactor(char beam)
{
    switch (beam) {
    case 'M': return 0.75;
    case 'S': return 0.53;
    default: return 1.0;
    }
}

char FlashlightBeamPreference()
{
    const Preferences* const preferences = CurrentRuntimeContext().fPreferences;
    // BinocularFactor has no case for 'W', so missing preferences give the full-size factor of 1.
    return preferences != nullptr ? preferences->FlashlightBeam() : 'W';
}

// The overlay's effect magnifies the view twice under the binoculars'
// picture, which is its mask.
constexpr int32_t kBinocularZoom = 2;

}  // namespace

bool SpecialViewSwitch(bool upwards, EventQueue& queue, int32_t* resultCode)
{
    const SpecialViewRow* const row = SpecialViewRowOf(CurrentSpecialViewValue());
    // Written before the early return, so a caller that passes a pointer gets a value for an
    // ordinary view too.
    if (resultCode != nullptr) *resultCode = row != nullptr ? row->fResultCode : 0;
    if (row == nullptr) return false;
    const int32_t target = upwards ? row->fUpwards : row->fDownwards;
    RuntimeObjectTable* const objects = CurrentRuntimeContext().fRuntimeObjects;
    switch (row->fAction) {
    case SpecialViewAction::kSwitchView:
        // The cast of a null pointer gives null, so a missing object table and a missing view
        // object both end here without a switch, and the function still answers true.
        if (auto* const view = dynamic_cast<Kind4Object*>(objects != nullptr ? objects->FirstOfKind4() : nullptr)) {
            view->SwitchAsset(target, queue);
        }
        break;
    case SpecialViewAction::kSwitchPlayer:
        // The first argument is the asset to be replaced, which is the twin opposite to the
        // target. Upwards, 23486 gives way to 70706; downwards it is the reverse.
        SwitchPlayingAsset(upwards ? row->fDownwards : row->fUpwards, target, queue);
        break;
    case SpecialViewAction::kNone: break;
    }
    return true;
}

// --- The binocular panel.

BinocularPanel::BinocularPanel(int32_t style) : ScreenPanel(style == kSwitched ? 0 : 1), fStyle(style)
{
    SetBounds(kBounds);
}

BinocularPanel::~BinocularPanel() = default;

void BinocularPanel::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    SetCaptionTextsRunning(0, queue);
    ScreenPanel::OnActivate(event, queue);
}

// Undoes the activation in reverse order, with the caption texts released last. The downward
// switch is asked for in every style: at 7878 it brings the view to 7879, while a value outside
// the table, or a row without an action, leaves the view as it is.
void BinocularPanel::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    ScreenPanel::OnDeactivate(event, queue);
    SpecialViewSwitch(false, queue);
    SetCaptionTextsRunning(1, queue);
}

RuntimeObject* BinocularPanel::Show(ScreenEvent& event, EventQueue& queue)
{
    if (fStyle == kSwitched) return RuntimeObject::Show(event, queue);
    return ScreenPanel::Show(event, queue);
}

// Has to split by style exactly as Show does, so that a switched panel, which started no media
// through ScreenPanel, does not go through the ending of it either.
void BinocularPanel::Hide(ScreenEvent& event, EventQueue& queue)
{
    if (fStyle == kSwitched) {
        RuntimeObject::Hide(event, queue);
        return;
    }
    ScreenPanel::Hide(event, queue);
}

void BinocularPanel::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    if (fStyle == kSwitched) return;
    ScreenPanel::OnCommand(event, queue);
    const int32_t show = event.Code();
    // Made once and kept, so later shows reuse the same effect. It must exist before the panel is
    // put on screen, because AddToLayer hands it to the layer.
    if (show != 0 && fStyle == kOverlay && fEffect == nullptr) {
        FillElement* const element = ActiveElement();
        // fEffect stays null here, so the next show command tries again. A hide command never
        // enters this block and reaches the screen manager regardless.
        if (element == nullptr) return;
        fEffect = std::make_unique<MagnifierEffect>(element->GetBounds(), MediaMember()->GetBounds(), kBinocularZoom,
                                                    element);
    }
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) {
        screen->ShowPatternPanel(*this, *this, show);
    }
}

// The special-view value is read at each call, so the area follows a change of that value while
// the panel is up.
std::optional<Rect> BinocularPanel::HitArea() const
{
    if (CurrentSpecialViewValue() == kUnhitView) return Rect();
    return Bounds();
}

// Tells the caller 1 when the overlay has an active element to scale, and otherwise what
// FollowMedia answers. An overlay without an active element takes the same path as the other
// styles.
int32_t BinocularPanel::Refresh()
{
    PrepareFrame();
    FillElement* const element = fStyle == kOverlay ? ActiveElement() : nullptr;
    if (element != nullptr) {
        // Scaling comes before the bounds are read, so that the frame and the stage point fit the
        // renewed picture and not the previous one.
        ScalePicture(*element);
        const Rect frame = element->GetBounds();
        SetFrameBounds(frame);
        SetStagePoint(frame.Center() + kLayoutInset.TopLeft());
        return 1;
    }
    const int32_t followed = FollowMedia();
    ItemPart::SetEnabled(*MediaMember(), 0);
    return followed;
}

// Since the kept picture is the source each time, factors do not multiply: going from beam 'M' to
// 'S' gives 0.53 of the first size, not 0.75 times 0.53.
void BinocularPanel::ScalePicture(FillElement& element)
{
    // A factor of 1 still renews the element from its kept picture, so that
    // a beam set back to full size undoes an earlier scaling.
    KeptPicture().Renew(element, BinocularFactor(FlashlightBeamPreference()));
}

int32_t BinocularPanel::PanelAsset() const { return RegisteredAssets().fBinocularAsset; }

Paint BinocularPanel::PatternPaint() const
{
    return fStyle == kSwitched ? Paint() : Paint(Color::FromStandard(18));
}

// The layer gets a plain pointer to the effect, while the panel keeps ownership. A switched panel
// adds nothing, as the view itself already shows the twin.
void BinocularPanel::AddToLayer(ElementList& layer)
{
    switch (fStyle) {
    case kOverlay: layer.Add(MediaMember(), Point(0, 0), fEffect.get()); break;
    case kPlain: layer.Add(MediaMember(), Point(0, 0)); break;
    default: break;
    }
}

void BinocularPanel::RemoveFromLayer(ElementList& layer) { layer.RemoveElement(MediaMember()); }
