// The screen manager's show operations for panels, photos, boxes and carried
// media: the panels of kind 24 over their backdrops, the effect of the
// carried layer, the photo layer, the choice box's two layers, the clear
// layer, the carried and holder layers of the interface items and the held
// list.
#include "screens/ScreenManager.h"

#include <algorithm>
#include <memory>

#include "core/LayoutConstants.h"
#include "media/AssetPlaying.h"
#include "media/ElementGroup.h"
#include "media/TextElement.h"
#include "media/TextListBox.h"
#include "runtime/ClipObject.h"
#include "runtime/RuntimeObject.h"
#include "runtime/RuntimeObjectTable.h"

void ScreenManager::ShowStateOnly(RuntimeObject& object, int32_t show) { object.SetState(show); }

// --- Panels.

void ScreenManager::ShowViewfinderPanel(RuntimeObject& panel, DisplayElement* element, int32_t show)
{
    // Only the state change is skipped when nothing differs; the layer is updated on every call.
    if (panel.GetState() != show) panel.SetState(show);
    if (show != 0) {
        SetViewMode(kComposited);
        fPanelLayer.Add(element, Point(0, 0));
    } else {
        fPanelLayer.RemoveElement(element);
    }
    // Runs after the element was added or removed, so the layer is synced with its final content.
    SyncLayer(&fPanelLayer, kPanelLayerKey);
}

// The member adds and removes its own elements; this method only supplies the layer, the state and
// the view mode.
void ScreenManager::ShowPanel24(RuntimeObject& panel, PanelLayerMember& member, int32_t show)
{
    panel.SetState(show);
    if (show != 0) {
        SetViewMode(kComposited);
        member.AddToLayer(fPanelLayer);
    } else {
        member.RemoveFromLayer(fPanelLayer);
    }
    SyncLayer(&fPanelLayer, kPanelLayerKey);
}

// Showing switches the backdrop to mode 2, whose paint is fBackdropPaints[2]; hiding goes back to
// mode 0 and leaves the pattern stored.
void ScreenManager::ShowPatternPanel(RuntimeObject& panel, PanelLayerMember& member, int32_t show)
{
    panel.SetState(show);
    if (show != 0) {
        SetViewMode(kComposited);
        fBackdropMode = 2;
        const Paint pattern = member.PatternPaint();
        // A member without a pattern keeps whatever paint was stored for mode 2 before.
        if (pattern.HasKind()) fBackdropPaints[2] = pattern;
        member.AddToLayer(fPanelLayer);
    } else {
        fBackdropMode = 0;
        member.RemoveFromLayer(fPanelLayer);
    }
    // Must follow the change of fBackdropMode, which picks the paint to draw. Passing false means
    // that mode 0 draws its own paint again instead of emptying the stage's fill.
    SetBackdrop(false);
    SyncLayer(&fPanelLayer, kPanelColourLayerKey);
}

// Works like the pattern panel but with mode 1 and a solid green paint, and it also switches the
// effect on the carried media.
void ScreenManager::ShowColourPanel(RuntimeObject& panel, PanelLayerMember& member, int32_t show)
{
    panel.SetState(show);
    if (show != 0) {
        SetViewMode(kComposited);
        fBackdropMode = 1;
        fBackdropPaints[1] = Paint(kBackdropGreen);
        member.AddToLayer(fPanelLayer);
    } else {
        fBackdropMode = 0;
        member.RemoveFromLayer(fPanelLayer);
    }
    // Elements already in the carried layer get the effect here. Those shown later, while mode 1
    // is on, get it in ShowCarried.
    SetCarriedEffect(show != 0, fCarriedEffect);
    SetBackdrop(false);
    SyncLayer(&fPanelLayer, kPanelFillLayerKey);
}

// Walks the interface items and rebinds the elements of those in the carried layer. A false flag
// binds null, which takes the effect off whatever was passed in.
void ScreenManager::SetCarriedEffect(bool flag, GraphicBase* effect)
{
    RuntimeObjectTable* const objects = Objects();
    if (objects == nullptr) return;
    for (RuntimeObject* holder : objects->Snapshot(kInterfaceItemKind)) {
        if (holder->LayerKey() != kCarriedLayerKey) continue;
        DisplayElement* const element = CarriedMediaObject(*holder).fElement;
        // Holders on other layer keys were passed over above, and one that carries nothing yields
        // a null element.
        if (element != nullptr) fCarriedLayer.RebindElement(element, flag ? effect : nullptr);
    }
}

// --- Photos.

void ScreenManager::ShowPhoto(RuntimeObject& photo, DisplayElement* element, const Point& position, LayerKey key,
                              int32_t show)
{
    // Keeps a repeated show from adding the same element twice.
    if (photo.GetState() == show) return;
    photo.SetState(show);
    if (show == 0) {
        fPhotoLayer.RemoveElement(element);
        // The layer is shared by the photos, so it leaves the compositor only with the last of
        // them.
        if (fPhotoLayer.ElementCount() == 0) fCompositor.RemoveLayer(&fPhotoLayer);
        return;
    }
    fPhotoLayer.Add(element, position);
    // The key counts only for the photo that brings the layer in; a further photo joins the layer
    // where it already is, whatever its own key.
    if (!fCompositor.HasLayer(&fPhotoLayer)) fCompositor.AddLayer(&fPhotoLayer, key);
}

// --- The choice box.

void ScreenManager::ShowChoiceBox(ChoiceBoxParts& box, int32_t show)
{
    // The layers below are added and removed without a check of their own, so this test is what
    // keeps those calls paired.
    if (box.Shown() == show) return;
    box.SetShown(show);
    if (show == 0) {
        fChoiceFrameLayer.RemoveAll();
        fChoiceContentLayer.RemoveAll();
        fCompositor.RemoveLayer(&fChoiceFrameLayer);
        fCompositor.RemoveLayer(&fChoiceContentLayer);
        return;
    }
    SetViewMode(kComposited);
    // The frame goes in one layer and the text and buttons in another, each with its own key, so
    // that the compositor can order them separately.
    fChoiceFrameLayer.Add(box.FrameElement(), box.FramePosition());
    fChoiceContentLayer.Add(box.TextElementOfBox(), box.TextPosition());
    for (int32_t index = 0; index < ChoiceBoxParts::kButtonCount; ++index) {
        // A box may have fewer buttons than kButtonCount; a null one is left out and the others
        // keep their index and position.
        if (DisplayElement* const button = box.ButtonElement(index)) {
            fChoiceContentLayer.Add(button, box.ButtonPosition(index));
        }
    }
    fCompositor.AddLayer(&fChoiceFrameLayer, kChoiceFrameLayerKey);
    fCompositor.AddLayer(&fChoiceContentLayer, kChoiceContentLayerKey);
}

// --- The clear layer.

void ScreenManager::ClearLayer()
{
    fClearLayer.RemoveAll();
    SyncLayer(&fClearLayer, kClearLayerKey);
}

// --- Carried media and the held list.

ElementList* ScreenManager::HolderLayer(LayerKey key)
{
    // Gives null when no holder has opened a layer for the key yet; ShowCarried then makes one.
    // The entry keeps ownership of the list.
    for (const HolderLayerEntry& holder : fHolderLayers) {
        if (holder.fKey == key) return holder.fLayer.get();
    }
    return nullptr;
}

CarriedMedia CarriedMediaOf(const ClipObject* media)
{
    // Media without a definition or a built element counts as nothing carried, so callers need to
    // test only the element.
    if (media == nullptr || media->Definition() == nullptr || media->Element() == nullptr) return CarriedMedia();
    return CarriedMedia{media->Element(), media->BuildStatus()};
}

CarriedMedia ScreenManager::CarriedMediaObject(const RuntimeObject& holder)
{
    // An object that is not a CarriedHolder gives an empty result, which lets callers pass in any
    // interface item.
    const auto* const carrier = dynamic_cast<const CarriedHolder*>(&holder);
    return carrier != nullptr ? carrier->Carried() : CarriedMedia();
}

namespace {

// A carried text takes the holder's style; its wrap width is twice the
// width of the holder's bounds unless the holder is single-width.
void StyleCarriedText(TextElement& text, const CarriedTextStyle& style)
{
    text.SetColor(style.fColor);
    text.SetFont(style.fFont);
    text.SetAlignment(style.fAlignment);
    // A copy is moved to the origin, because the text is laid out relative to its own corner and
    // the holder's position is applied when the element enters the layer.
    Rect bounds = style.fBounds;
    bounds.MoveToOrigin();
    const uint32_t width = static_cast<uint32_t>(bounds.Width());
    // For bounds 100 wide the text wraps at 200, or at 100 when the holder is single-width.
    text.SetWrapWidth(style.fSingleWidth ? width : 2 * width);
    text.SetFrame(bounds);
    if (!style.fNoWrap) text.SetTextRect(bounds);
}

// Readies the carried element for showing by its build status; false when
// it cannot be shown (a text status without a text element).
bool ReadyCarriedElement(DisplayElement& element, int32_t status, const CarriedHolder& carrier)
{
    switch (status) {
    case kBuiltMovie:
        // The movie is rewound each time it is shown. With a hidden definition it also gets one
        // Task call at once.
        element.GoToStart();
        element.Invalidate();
        if (carrier.DefinitionHidden()) element.Task(Milliseconds(0));
        return true;
    case kBuiltAnimation:
        // An element that is not a group is still shown, just without being started.
        if (auto* const sequence = dynamic_cast<ElementGroup*>(&element)) {
            sequence->ToFirst();
            sequence->LoopForever();
            sequence->Play(1);
            sequence->Invalidate();
        }
        return true;
    case kBuiltText: {
        auto* const text = dynamic_cast<TextElement*>(&element);
        // The false answer keeps the element out of the layer, though ShowCarried still records
        // the holder's new state.
        if (text == nullptr) return false;
        StyleCarriedText(*text, carrier.CarriedStyle());
        return true;
    }
    default: return true;
    }
}

}  // namespace

// Shows or hides what a holder carries, in the carried layer or in a layer opened for the holder's
// key. Layers for other keys exist only while they hold an element: the first show creates one and
// the last hide destroys it.
void ScreenManager::ShowCarried(RuntimeObject& holder, int32_t show)
{
    const LayerKey key = holder.LayerKey();
    ElementList* layer = key == kCarriedLayerKey ? &fCarriedLayer : HolderLayer(key);
    const auto* const carrier = dynamic_cast<const CarriedHolder*>(&holder);
    const CarriedMedia media = CarriedMediaObject(holder);
    DisplayElement* const element = media.fElement;
    // Leaves before any state change, so a holder with nothing to show keeps the state it had.
    if (carrier == nullptr || element == nullptr || holder.Definition() == nullptr) return;
    const int32_t status = media.fStatus;
    const Point position = holder.Position().value_or(Point());
    if (show == 0) {
        if (layer != nullptr) {
            if (status == kBuiltMovie) element->Stop();
            // The area is worked out before the entry goes, and offset by the holder's position,
            // so that what lay beneath is drawn again.
            Rect area = element->GetBounds();
            area.Offset(position);
            fCompositor.InvalidateRect(area);
            // Removal goes by element and position together, so the holder must still be where it
            // was when shown.
            layer->RemoveEntry(element, position);
            if (layer->ElementCount() == 0) {
                // The compositor must let go of the layer before the erase below, which destroys
                // the list it points to. The carried layer is a member and is only taken out.
                fCompositor.RemoveLayer(layer);
                if (layer != &fCarriedLayer) {
                    std::erase_if(fHolderLayers, [layer](const HolderLayerEntry& entry) { return entry.fLayer.get() == layer; });
                }
            }
        }
        holder.SetState(show);
        return;
    }
    SetViewMode(kComposited);
    if (layer == nullptr) {
        fHolderLayers.push_back(HolderLayerEntry{key, std::make_unique<ElementList>()});
        // The raw pointer stays good when the vector grows, since the list itself is held by a
        // unique_ptr and does not move.
        layer = fHolderLayers.back().fLayer.get();
        fCompositor.AddLayer(layer, key);
    } else if (!fCompositor.HasLayer(layer)) {
        fCompositor.AddLayer(layer, key);
    }
    if (ReadyCarriedElement(*element, status, *carrier)) {
        layer->Add(element, position);
        if (key == kCarriedLayerKey) {
            // A newly added element has to match the backdrop in force: mode 1 gives it the
            // carried effect, mode 0 with a blend colour gives it the pattern effect set to that
            // colour. In mode 2 it is not rebound.
            if (fBackdropMode == 1) {
                fCarriedLayer.RebindElement(element, fCarriedEffect);
            } else if (fBackdropMode == 0 && fBackdropPaints[0].Kind() == Paint::kBlendColor) {
                fPatternEffect.SetBlendColor(fBackdropPaints[0].BlendColor());
                fCarriedLayer.RebindElement(element, &fPatternEffect);
            }
        }
    }
    holder.SetState(show);
}

ScrollListGroup* ScreenManager::HeldLayerIfContains(TextListBox* list)
{
    // IndexOf answers -1 for a list that is not in the group, so index 0 is a valid hit.
    return list != nullptr && fHeldLayer.IndexOf(list) >= 0 ? &fHeldLayer : nullptr;
}

ScrollListGroup* ScreenManager::HeldLayerIfCurrent() { return fHeldLayer.CurrentList() != nullptr ? &fHeldLayer : nullptr; }

// The list is shown at the layer key of the interface item whose object id is targetId. The state
// is set first, so it changes even when no such item is found and nothing is displayed.
void ScreenManager::ShowHeldList(RuntimeObject& heldList, int32_t targetId, TextListBox* list, int32_t show)
{
    if (heldList.GetState() == show) return;
    heldList.SetState(show);
    if (show == 0) {
        fCompositor.RemoveLayer(&fHeldLayer);
        // The list's rectangle is redrawn only if it was really taken out of the group.
        if (fHeldLayer.RemoveGroup(list)) fCompositor.InvalidateRect(list->ListRect());
        return;
    }
    SetViewMode(kComposited);
    RuntimeObjectTable* const objects = Objects();
    if (objects == nullptr || list == nullptr) return;
    for (RuntimeObject* holder : objects->Snapshot(kInterfaceItemKind)) {
        // The first match decides the layer key and ends the search.
        if (holder->Definition() == nullptr || holder->GetObjectId() != targetId) continue;
        fHeldLayer.AddAtHead(list);
        fCompositor.AddLayer(&fHeldLayer, holder->LayerKey());
        return;
    }
}
