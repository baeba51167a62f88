// The screen manager's show operations for items, texts and timed elements:
// the seven item strips, the rollover captions of the items, the timed
// elements, the text objects and the flashed texts.
#include <memory>
#include <vector>

#include "core/LayoutConstants.h"
#include "media/ElementGroup.h"
#include "media/Graphic.h"
#include "media/TextElement.h"
#include "platform/Timer.h"
#include "runtime/GadgetPanel.h"
#include "runtime/IconObject.h"
#include "runtime/RectangleObject.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/TextObject.h"
#include "runtime/TimerHandOver.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

namespace {

// The strips by index.
enum StripIndex : int32_t {
    kIdeaStrip = 0, kActionStrip = 1, kInventoryStrip = 2, kEmotionStrip = 3, kEvidenceStrip = 4,
    kEvidenceModeOneStrip = 5, kHintStrip = 6
};

// Strip 0's origin in the layout table: with rollover captions, then without.
constexpr int32_t kIdeaStripWithRollover = 0;
constexpr int32_t kIdeaStripPlain = 1;
// The hint strip's origin in the layout table, the same with captions on and off.
constexpr int32_t kHintStripOrigin = 12;

// A rollover caption keeps this far from the screen's sides and this far
// below its item.
constexpr int32_t kRolloverMargin = 3;
constexpr int32_t kRolloverDrop = 2;
// Evidence icons above this line change the view to composited drawing.
constexpr int32_t kComposedItemTopLimit = 350;
// The evidence kit's area starts this far above a mode-1 evidence icon.
constexpr int32_t kEvidenceKitLift = 5;
// The flash time of preferences nobody changed.
constexpr uint32_t kDefaultFlashTime = 10;

int32_t IdeaStripY(bool rollover) { return kStripOrigins[rollover ? kIdeaStripWithRollover : kIdeaStripPlain].y; }

// Where a strip starts: strips 1 to 5 have an origin for captions off and
// one for captions on.
Point ItemStripOrigin(int32_t strip, bool captions, bool rollover)
{
    if (strip == kIdeaStrip) return kStripOrigins[rollover ? kIdeaStripWithRollover : kIdeaStripPlain];
    if (strip == kHintStrip) return kStripOrigins[kHintStripOrigin];
    return kStripOrigins[2 * strip + (captions ? 1 : 0)];
}

}  // namespace

// --- The strips.

void ScreenManager::SetupStrips()
{
    for (StripLayout& strip : fStrips) strip = StripLayout();
    fStrips[kIdeaStrip].fTopAnchored = 0;
    fStrips[kEvidenceStrip].fTopAnchored = 0;
    fStrips[kEvidenceModeOneStrip].fTopAnchored = 0;
    fStrips[kActionStrip].fGap = 20;
    fStrips[kEmotionStrip].fGap = 20;
    fStrips[kActionStrip].fDirection = StripLayout::kLeft;
    fStrips[kEvidenceModeOneStrip].fDirection = StripLayout::kUp;
    PlaceStrips();
}

void ScreenManager::PlaceStrips()
{
    const bool captions = fHooks.fCaptionsOn && fHooks.fCaptionsOn();
    for (int32_t index = 0; index < kStripCount; ++index) {
        const Point origin = ItemStripOrigin(index, captions, RolloverTextOn());
        fStrips[index].fOrigin = origin;
        fStrips[index].fNext = origin;
    }
}

void ScreenManager::ShowItemInStrip(IconObject& item, int32_t show, ElementList& layer, StripLayout& strip)
{
    if (item.GetState() == show) return;
    item.SetState(show);
    DisplayElement* const element = item.GetElementOwner();
    if (show != 0) {
        Point position = strip.fNext;
        if (strip.fTopAnchored == 0 && element != nullptr) {
            position.y -= static_cast<int32_t>(element->GetBounds().Height());
        }
        layer.Add(element, position);
        const Rect own = item.ItemRect();
        const int32_t width = static_cast<int32_t>(own.Width());
        const int32_t height = static_cast<int32_t>(own.Height());
        item.SetHitRect(Rect(position.x, position.y, position.x + width, position.y + height));
        switch (strip.fDirection) {
        case StripLayout::kRight: strip.fNext.x += width + strip.fGap; break;
        case StripLayout::kLeft: strip.fNext.x -= width + strip.fGap; break;
        case StripLayout::kUp: strip.fNext.y -= height + strip.fGap; break;
        default: strip.fNext.y += height + strip.fGap; break;
        }
        ++strip.fCount;
        return;
    }
    layer.RemoveElement(element);
    if (auto* const group = dynamic_cast<ElementGroup*>(element)) group->MoveTo(Point(0, 0));
    item.SetHitRect(Rect());
    if (--strip.fCount <= 0) {
        strip.fCount = 0;
        strip.fNext = strip.fOrigin;
    }
}

void ScreenManager::ShowItemInLayerStrip(IconObject& item, int32_t show, ElementList& layer, int32_t strip,
                                         LayerKey key)
{
    ShowItemInStrip(item, show, layer, fStrips[strip]);
    SyncLayer(&layer, key);
}

void ScreenManager::ShowKind12Item(IconObject& item, int32_t show)
{
    const int32_t y = IdeaStripY(RolloverTextOn());
    fStrips[kIdeaStrip].fOrigin.y = y;
    fStrips[kIdeaStrip].fNext.y = y;
    ShowItemInLayerStrip(item, show, fKind12Layer, kIdeaStrip, kKind12LayerKey);
}

void ScreenManager::ShowKind14Item(IconObject& item, int32_t show)
{
    ShowItemInLayerStrip(item, show, fKind14Layer, kActionStrip, kKind14LayerKey);
}

void ScreenManager::ShowKind15Item(IconObject& item, int32_t show)
{
    ShowItemInLayerStrip(item, show, fKind15Layer, kEmotionStrip, kKind15LayerKey);
}

void ScreenManager::ShowKind16Item(IconObject& item, int32_t show, const int32_t* greyed)
{
    static Graphic greyEffect(Rect(), kLayoutColorGrey);
    ShowItemInStrip(item, show, fKind16Layer, fStrips[kInventoryStrip]);
    if (show != 0 && greyed != nullptr && *greyed != 0) fKind16Layer.RebindElement(item.GetElementOwner(), &greyEffect);
    SyncLayer(&fKind16Layer, kKind16LayerKey);
}

void ScreenManager::ShowKind34Item(IconObject& item, int32_t show)
{
    ShowItemInLayerStrip(item, show, fKind34Layer, kHintStrip, kKind34LayerKey);
}

void ScreenManager::ShowKind18Item(IconObject& item, int32_t show)
{
    if (item.ItemMode() == 1) {
        StripLayout& strip = fStrips[kEvidenceModeOneStrip];
        if (const std::optional<Point> origin = item.StripOrigin()) {
            strip.fOrigin = *origin;
            if (strip.fCount == 0) strip.fNext = *origin;
        }
        ShowItemInStrip(item, show, fKind16Layer, strip);
        SyncLayer(&fKind16Layer, kKind16LayerKey);
    } else {
        ShowItemInStrip(item, show, fKind18Layer, fStrips[kEvidenceStrip]);
    }
    const Rect hit = item.HitRect();
    if (fViewMode == kDirect && hit.top >= 1 && hit.top <= kComposedItemTopLimit) SetViewMode(kComposited);
    RuntimeObjectTable* const objects = Objects();
    if (show != 0 && objects != nullptr) {
        if (auto* const kit = dynamic_cast<GadgetPanel*>(objects->FirstOfKind(kEvidenceKitPanelKind))) {
            Rect area = kit->Area();
            area.top = hit.top - kEvidenceKitLift;
            kit->SetBounds(area);
        }
    }
    SyncLayer(&fKind18Layer, kKind18LayerKey);
}

// --- Rollover captions.

ElementList* ScreenManager::RolloverLayerOf(const IconObject& item)
{
    switch (item.GetKind()) {
    case kIdeaIconKind: return &fKind12Layer;
    case kActionIconKind: return &fKind14Layer;
    case kEmotionIconKind: return &fKind15Layer;
    case kInventoryItemKind: return &fKind16Layer;
    case kEvidenceIconKind: return item.ItemMode() == 1 ? nullptr : &fKind18Layer;
    default: return nullptr;
    }
}

void ScreenManager::ShowRolloverText(IconObject& item, int32_t show)
{
    if (!RolloverTextOn()) return;
    TextElement* const caption = item.LabelText();
    ElementList* const layer = RolloverLayerOf(item);
    if (caption == nullptr || layer == nullptr) return;
    if (show == 0) {
        layer->RemoveElement(caption);
        return;
    }
    bool unique = false;
    const Rect itemArea = layer->ElementBounds(item.GetElementOwner(), unique);
    const Rect frame = caption->Frame();
    const int32_t width = static_cast<int32_t>(frame.Width());
    int32_t left = (itemArea.left + itemArea.right) / 2 - (frame.left + frame.right) / 2;
    if (left < kRolloverMargin) left = kRolloverMargin;
    if (left + width > kLayoutScreen.right) left = kLayoutScreen.right - width - kRolloverMargin;
    layer->Add(caption, Point(left, itemArea.bottom + kRolloverDrop));
}

// --- Timed elements.

void ScreenManager::ShowTimedElement(RuntimeObject& object, int32_t show)
{
    object.SetState(show);
    DisplayElement* const element = object.GetElementOwner();
    if (element == nullptr) return;
    if (show == 0) {
        element->Stop();
        fTimedLayer.RemoveElement(element);
        RedrawAll();
        SyncLayer(&fTimedLayer, kTimedLayerKey);
        return;
    }
    SetViewMode(kComposited);
    fTimedLayer.Add(element, object.Position().value_or(Point()));
    TimerHandOver* const handOver = CurrentRuntimeContext().fTimerHandOver;
    if (handOver == nullptr) {
        // Nothing could ever take the element down again.
        fTimedLayer.RemoveElement(element);
        SyncLayer(&fTimedLayer, kTimedLayerKey);
        return;
    }
    auto record = std::make_unique<WaitRecord>();
    record->fObject = std::make_unique<Timer>(element->Duration().ToMilliseconds(), false);
    Timer* const timer = record->fObject.get();
    record->fEvents.emplace();
    record->fEvents->push_back(new CommandEvent(0, &object));
    record->fEvents->push_back(new DeactivationEvent(&object));
    const int32_t handle = handOver->AddWaitRecord(std::move(record));
    element->GoToStart();
    element->Play(1);
    RedrawAll();
    if (!timer->Start()) {
        // A timer that never fires would leave the element up for good: it
        // leaves the screen at once, and the record is handed over as if its
        // time had run out, so the idle turn ends the object.
        element->Stop();
        fTimedLayer.RemoveElement(element);
        RedrawAll();
        handOver->RegisterWaitObject(handle);
    }
    SyncLayer(&fTimedLayer, kTimedLayerKey);
}

// --- Text objects and flashed texts.

void ScreenManager::ShowTextObject(TextObject& object, int32_t show)
{
    if (object.GetState() == show) return;
    object.SetState(show);
    if (show != 0) {
        SetViewMode(kComposited);
        fTextLayer.Add(&object.Text(), object.TextPosition());
    } else {
        fTextLayer.RemoveElement(&object.Text());
    }
    SyncLayer(&fTextLayer, kTextLayerKey);
}

void ScreenManager::DrawAreaAtOnce(const Rect& area, bool clear) { DrawArea(area, area, clear); }

void ScreenManager::FlashElement(TextObject& object, int32_t value)
{
    if (value == 0 || fViewMode == kDirect) return;
    TextElement& text = object.Text();
    const Rect area = TextObjectArea(object);
    const TimeSpan stopwatch(true);
    ElementList flashLayer;
    flashLayer.Add(&text, object.TextPosition());
    fCompositor.AddLayer(&flashLayer, kFlashLayerKey);
    DrawAreaAtOnce(kLayoutScreen, true);
    const uint32_t flashTime = fHooks.fFlashTime ? fHooks.fFlashTime() : kDefaultFlashTime;
    const Milliseconds shown(flashTime >> 1);
    // The wait handles no message; without the host's wait, or once the
    // program is asked to end, the text is taken away at once.
    while (fHooks.fWait && stopwatch.Elapsed() < shown) {
        if (!fHooks.fWait((shown - stopwatch.Elapsed()).Value())) break;
    }
    flashLayer.RemoveElement(&text);
    fCompositor.InvalidateRect(area);
    DrawAreaAtOnce(area, false);
    fCompositor.RemoveLayer(&flashLayer);
}
