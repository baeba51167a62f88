// The screen manager's layers, its binding to the window, the redraw and the
// window's paint, the areas kept out of composition, the system pointer and
// the conversation box's areas.
#include "screens/ScreenManager.h"

#include "core/LayoutConstants.h"
#include "core/MessageBox.h"
#include "content/KVVariable.h"
#include "platform/Window.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObject.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/BoxAreaTests.h"
#include "screens/GameMessages.h"

namespace {

// The kinds whose objects RedrawAll prepares after the first of kind 25, the
// item list and the view: every object of each.
constexpr int32_t kRedrawnKinds[] = {27, 37, 14, 15};

}  // namespace

ScreenManager::ScreenManager()
    : fStandardPointer(kStandardPointerId),
      fAlternatePointer(kAlternatePointerId),
      fColourEffect(Rect(), kBackdropGreen),
      fPatternEffect(Rect(), Color::FromStandard(Color::kBlack))
{
    // The default step reports success whatever happens, so Attach can fail at the strips only
    // when another function has been installed here.
    fStripSetUp = [this] {
        SetupStrips();
        return true;
    };
}

ScreenManager::~ScreenManager() = default;


// Looked up at each call and not kept, because the context may have no table; callers test the
// result for null.
RuntimeObjectTable* ScreenManager::Objects() const { return CurrentRuntimeContext().fRuntimeObjects; }

// BeginTearDown and HasPlayingElement walk the layers by number from 0 to kDebug through this
// switch. A new layer therefore needs a case here and a place before kDebug, or those walks miss
// it.
ElementList& ScreenManager::LayerOf(Layer layer)
{
    switch (layer) {
    case Layer::kTimed: return fTimedLayer;
    case Layer::kView: return fViewLayer;
    case Layer::kMark: return fMarkLayer;
    case Layer::kKind12: return fKind12Layer;
    case Layer::kKind14: return fKind14Layer;
    case Layer::kKind16: return fKind16Layer;
    case Layer::kKind15: return fKind15Layer;
    case Layer::kKind18: return fKind18Layer;
    case Layer::kCursor: return fCursorLayer;
    case Layer::kPanel: return fPanelLayer;
    case Layer::kPhoto: return fPhotoLayer;
    case Layer::kKind34: return fKind34Layer;
    case Layer::kChoiceFrame: return fChoiceFrameLayer;
    case Layer::kChoiceContent: return fChoiceContentLayer;
    case Layer::kText: return fTextLayer;
    case Layer::kCarried: return fCarriedLayer;
    case Layer::kClear: return fClearLayer;
    case Layer::kBottom: return fBottomLayer;
    case Layer::kDebug: return fDebugLayer;
    }
    // A value without a case ends up at the timed layer, so the function has a list to return for
    // any argument.
    return fTimedLayer;
}

// Picks the layer from the object's kind alone, except for interface items, whose own layer key
// decides. Null means that the kind has no layer here, so callers must test for it.
ElementList* ScreenManager::LayerForObject(const RuntimeObject& object)
{
    switch (object.GetKind()) {
    case kViewKind:
    case kAssetPlayerKind: return &fViewLayer;
    case kIdeaIconKind: return &fKind12Layer;
    case kActionIconKind: return &fKind14Layer;
    case kEmotionIconKind: return &fKind15Layer;
    case kInventoryItemKind: return &fKind16Layer;
    case kEvidenceIconKind: return &fKind18Layer;
    case kCursorObjectKind: return &fCursorLayer;
    case kPhotoKind: return &fPhotoLayer;
    case kHintIconKind: return &fKind34Layer;
    case kTextObjectKind:
    case kCaptionTextObjectKind:
    case kFlashTextKind: return &fTextLayer;
    case kInterfaceItemKind: {
        const LayerKey key = object.LayerKey();
        // The carried item goes to the one shared carried layer; any other key leads to the layer
        // kept for that holder.
        return key == kCarriedLayerKey ? &fCarriedLayer : HolderLayer(key);
    }
    default: return nullptr;
    }
}

// --- Start-up and shut-down.

bool ScreenManager::PrepareCompositor()
{
    return fCompositor.CreateSurface(kLayoutScreen, 1, Color::FromStandard(18), PixelDepth(32), 0);
}

void ScreenManager::ShowSetUpFailure()
{
    const SafeString text = fHooks.fStrings != nullptr ? GameMessageText(*fHooks.fStrings, kScreenSetUpMessage)
                                                       : SafeString("");
    ShowGameMessage(text, MB_ICONERROR);
}

// Works in a fixed order: compositor surface, cursor layer and the others, strips, then the
// surface the view stage draws on. The first failing step ends it with false. Nothing is undone on
// failure, so the target and the layers added up to then stay set.
bool ScreenManager::Attach(Window* window)
{
    fTarget = window;
    // Without a window nothing could ever be shown: that fails as the
    // compositor's preparation does.
    if (window == nullptr || !PrepareCompositor()) {
        ShowSetUpFailure();
        return false;
    }
    // The result is kept while the other layers are brought in, and is judged only afterwards.
    const bool cursorAdded = fCompositor.AddLayer(&fCursorLayer, kCursorLayerKey);
    SyncLayers();
    if (!cursorAdded) {
        ShowSetUpFailure();
        return false;
    }
    if (fStripSetUp && !fStripSetUp()) {
        ShowSetUpFailure();
        return false;
    }

    FillElement& stage = ViewStage();
    SurfaceRef surface;
    // The stage's surface has its own coordinates, so the area starts at (0, 0) and takes only its
    // width and height from the caption view area.
    const Rect stageArea(0, 0, kCaptionViewArea.Width(), kCaptionViewArea.Height());
    if (surface.DrawWithMode(stageArea, 1, PixelDepth(32), PixelFormat(), 0, 0) == 0 || !stage.SetSurface(surface)) {
        ShowSetUpFailure();
        return false;
    }
    ResizeViewStage();
    Element::FillColor(stage, Color::FromStandard(18));
    SetViewMode(kComposited);
    PrepareCaptionText();

    // A conversation box without its texts could not be used: that is a
    // failure of the screen like the others, which the step has told.
    if (fPanelTextSetUp && !fPanelTextSetUp()) return false;
    return true;
}

// Takes the stage off the view layer before its fill and surface go, so the layer does not keep an
// element that has nothing to draw on.
void ScreenManager::ReleaseViewStage()
{
    FillElement& stage = ViewStage();
    fViewLayer.RemoveElement(&stage);
    stage.SetFill(Paint());
    stage.SetSurface(SurfaceRef());
}

// The stage is released while the compositor is still set up, and the compositor is reset before
// the window pointer is dropped. The window and the movie are only forgotten here, not deleted.
void ScreenManager::Shutdown()
{
    ReleaseViewStage();
    fCompositor.Reset();
    fDirectMovie = nullptr;
    fTarget = nullptr;
}

// The end of play ends every live object at once, as it stands, without the
// events that take it off the screen first: the screen lets go of it all
// beforehand, and marks nothing to be drawn again, since nothing is. The two
// text list layers hold lists that no live object owns.
void ScreenManager::BeginTearDown()
{
    // Set first: from here on RedrawAll, DrawArea and Repaint return at once, so nothing is
    // composed while the layers are being emptied. Nothing in these methods sets it back.
    fTearingDown = true;
    fCompositor.Reset();
    for (int32_t layer = 0; layer <= static_cast<int32_t>(Layer::kDebug); ++layer) {
        LayerOf(static_cast<Layer>(layer)).ForgetAll();
    }
    // The holder layers are destroyed here, so this has to follow the compositor's reset, which
    // comes before any layer is touched.
    fHolderLayers.clear();
    fDirectMovie = nullptr;
}

// --- Layers.

bool ScreenManager::SyncLayer(SurfacePeer* layer, LayerKey key)
{
    // Brings the compositor in line with the layer's content: a layer with 3 elements that is not
    // in gets added, one with 0 that is in gets removed. In the other cases nothing changes and
    // the answer is false, so false does not by itself mean failure.
    if (layer == nullptr) return false;
    const bool has = layer->ElementCount() != 0;
    const bool in = fCompositor.HasLayer(layer);
    if (in && !has) return fCompositor.RemoveLayer(layer);
    if (!in && has) return fCompositor.AddLayer(layer, key);
    return false;
}

// The debug, view and bottom layers are only ever added here, whether or not they hold elements;
// the debug and bottom ones also need their shown flag. The rest come and go with their content.
// The cursor, mark, held, photo, choice and holder layers are left to other code.
void ScreenManager::SyncLayers()
{
    if (fDebugShown != 0 && !fCompositor.HasLayer(&fDebugLayer)) fCompositor.AddLayer(&fDebugLayer, kDebugLayerKey);
    if (!fCompositor.HasLayer(&fViewLayer)) fCompositor.AddLayer(&fViewLayer, kViewLayerKey);
    if (fBottomLayerShown != 0 && !fCompositor.HasLayer(&fBottomLayer)) {
        fCompositor.AddLayer(&fBottomLayer, kBottomLayerKey);
    }
    SyncLayer(&fTimedLayer, kTimedLayerKey);
    SyncLayer(&fKind12Layer, kKind12LayerKey);
    SyncLayer(&fKind14Layer, kKind14LayerKey);
    SyncLayer(&fKind16Layer, kKind16LayerKey);
    SyncLayer(&fKind15Layer, kKind15LayerKey);
    SyncLayer(&fKind18Layer, kKind18LayerKey);
    // The panel's key is a member, not a constant. A panel layer that is already in keeps the key
    // it was added with, because SyncLayer adds only what is absent; to apply a changed key, take
    // the layer out first.
    SyncLayer(&fPanelLayer, fPanelKey);
    SyncLayer(&fKind34Layer, kKind34LayerKey);
    SyncLayer(&fCarriedLayer, kCarriedLayerKey);
    SyncLayer(&fTextLayer, kTextLayerKey);
    SyncLayer(&fListLayer, kListLayerKey);
    SyncLayer(&fClearLayer, kClearLayerKey);
}

// Takes out the same set of layers that SyncLayers can put in, so a layer added to one list
// belongs in the other too. The elements and the shown flags are untouched, which lets the next
// SyncLayers restore the picture. The cursor layer stays.
void ScreenManager::RemoveStandardLayers()
{
    for (SurfacePeer* layer : {static_cast<SurfacePeer*>(&fDebugLayer), static_cast<SurfacePeer*>(&fViewLayer),
                               static_cast<SurfacePeer*>(&fBottomLayer), static_cast<SurfacePeer*>(&fTimedLayer),
                               static_cast<SurfacePeer*>(&fKind12Layer), static_cast<SurfacePeer*>(&fKind14Layer),
                               static_cast<SurfacePeer*>(&fKind16Layer), static_cast<SurfacePeer*>(&fKind15Layer),
                               static_cast<SurfacePeer*>(&fKind18Layer), static_cast<SurfacePeer*>(&fPanelLayer),
                               static_cast<SurfacePeer*>(&fKind34Layer), static_cast<SurfacePeer*>(&fCarriedLayer),
                               static_cast<SurfacePeer*>(&fTextLayer), static_cast<SurfacePeer*>(&fListLayer),
                               static_cast<SurfacePeer*>(&fClearLayer)}) {
        fCompositor.RemoveLayer(layer);
    }
}

// Goes further than the standard set, but leaves the cursor and the two choice layers in.
// ReattachLayers does not bring back the mark, held, photo or holder layers taken out here.
void ScreenManager::RemoveGameLayers()
{
    RemoveStandardLayers();
    for (SurfacePeer* layer : {static_cast<SurfacePeer*>(&fMarkLayer), static_cast<SurfacePeer*>(&fHeldLayer),
                               static_cast<SurfacePeer*>(&fPhotoLayer)}) {
        fCompositor.RemoveLayer(layer);
    }
    for (const HolderLayerEntry& holder : fHolderLayers) fCompositor.RemoveLayer(holder.fLayer.get());
}

// A layer counts only while it is in the compositor, so an element playing on a layer that was
// taken out does not. The direct movie is asked first, without that condition, since it is no
// layer.
bool ScreenManager::HasPlayingElement()
{
    if (fDirectMovie != nullptr && fDirectMovie->IsPlaying()) return true;
    for (int32_t layer = 0; layer <= static_cast<int32_t>(Layer::kDebug); ++layer) {
        ElementList& list = LayerOf(static_cast<Layer>(layer));
        if (fCompositor.HasLayer(&list) && list.HasPlayingElement()) return true;
    }
    for (const HolderLayerEntry& holder : fHolderLayers) {
        if (holder.fLayer != nullptr && fCompositor.HasLayer(holder.fLayer.get()) && holder.fLayer->HasPlayingElement()) {
            return true;
        }
    }
    return false;
}

// The answer tells only whether the cursor layer was added; the other layers are synchronised
// either way.
bool ScreenManager::ReattachLayers()
{
    const bool added = fCompositor.AddLayer(&fCursorLayer, kCursorLayerKey);
    SyncLayers();
    return added;
}

// --- Drawing.

void ScreenManager::RefreshObject(RuntimeObject* object)
{
    // Null is accepted, so the results of the table's lookups can be passed straight in. Objects
    // that are not activated, or are suspended, are left unprepared.
    if (object != nullptr && object->IsActivated() && !object->IsSuspended()) object->Prepare();
}

// Prepares the objects first and draws afterwards, so that the composed picture shows their
// current state. The whole screen is then drawn with the clear flag, and the asset players are
// serviced last. Without an object table the drawing still takes place.
void ScreenManager::RedrawAll()
{
    if (fTearingDown) return;
    if (RuntimeObjectTable* objects = Objects()) {
        RefreshObject(objects->FirstOfKind25());
        for (RuntimeObject* object : objects->Snapshot(31)) RefreshObject(object);
        RefreshObject(objects->FirstOfKind4());
        for (const int32_t kind : kRedrawnKinds) {
            for (RuntimeObject* object : objects->Snapshot(kind)) RefreshObject(object);
        }
    }
    DrawArea(kLayoutScreen, kLayoutScreen, true);
    if (fHooks.fServiceAssetPlayers) fHooks.fServiceAssetPlayers(1);
    // With no drawn pointer on the cursor layer and the system one hidden, the player would have
    // no pointer at all.
    if (fCursorLayer.ElementCount() == 0 && !CursorShown()) ShowMouseCursor(true);
}

bool ScreenManager::DrawArea(const Rect& source, const Rect& destination, bool clear)
{
    if (fTearingDown) return false;
    if (fTarget == nullptr) {
        // Nothing to copy to: the picture is still composed and, with the
        // clear flag, the dirty areas are spent.
        const bool composed = fCompositor.Compose();
        if (clear) fCompositor.ClearDirty();
        return composed;
    }
    return fCompositor.ComposeAndDraw(*fTarget, source, destination, clear);
}

void ScreenManager::Repaint(const Rect& windowArea)
{
    // A paint message can arrive before the screen is attached or after it has been shut down, so
    // each of these states has to end the call quietly.
    if (!fCompositor.IsOpen() || fTarget == nullptr || fTearingDown) return;
    // The window has lost its pixels even where the game changed nothing, so the whole picture is
    // marked for composing, not just the dirty areas.
    fCompositor.Invalidate();
    if (!fCompositor.Compose()) return;
    // The part of the window outside the game screen is cut off. The same rectangle then serves as
    // source and destination, so the picture is copied unscaled to its own place.
    const Rect area = Rect::Overlap(windowArea, kLayoutScreen);
    if (area.IsEmpty()) return;
    fCompositor.DrawTo(*fTarget, area, area, RegionHolder(), false);
}

// --- Debug and bottom layers.

void ScreenManager::ShowDebugElement(DisplayElement* element, bool show, const Point& position)
{
    if (element == nullptr) return;
    // Asking to show an element while the debug layer is off falls through to the removal below,
    // so the element is not left waiting on the hidden layer.
    if (show && fDebugShown != 0) {
        SetViewMode(kComposited);
        fDebugLayer.Add(element, position);
        return;
    }
    fDebugLayer.RemoveElement(element);
}

// Only the layer's place in the compositor changes; its elements stay in the list and reappear at
// the next toggle. The flag is turned last, because the test above needs its old value.
void ScreenManager::ToggleDebugLayer()
{
    if (fDebugShown != 0) {
        fCompositor.RemoveLayer(&fDebugLayer);
    } else {
        fCompositor.AddLayer(&fDebugLayer, kDebugLayerKey);
    }
    fDebugShown = fDebugShown != 0 ? 0 : 1;
}

void ScreenManager::SetBottomLayer(bool shown)
{
    // Removing the layer first makes repeated calls harmless: showing it twice still leaves it in
    // once.
    fCompositor.RemoveLayer(&fBottomLayer);
    fBottomLayerShown = shown ? 1 : 0;
    if (shown) fCompositor.AddLayer(&fBottomLayer, kBottomLayerKey);
}

// --- Areas kept out of composition.

void ScreenManager::ExcludeRect(const Rect& rect)
{
    // One rectangle is remembered at a time, and IncludeRect marks only that one, so include an
    // area again before excluding another.
    if (rect.IsEmpty()) return;
    fCompositor.SetExcluded(rect);
    fExcludedRect = rect;
}

void ScreenManager::IncludeRect()
{
    // An empty rectangle means that nothing is excluded, which makes an unmatched call do nothing.
    if (fExcludedRect.IsEmpty()) return;
    fCompositor.ClearExcluded();
    // The area was left out of composition, so what is there may be out of date; marking it after
    // the exclusion is lifted gets it composed again.
    fCompositor.InvalidateRect(fExcludedRect);
    fExcludedRect = Rect();
}

void ScreenManager::ExcludeWindowArea()
{
    // Does not record the area in fExcludedRect, so the matching call is IncludeWindowArea and not
    // IncludeRect.
    if (fTarget == nullptr) return;
    const Rect area = fTarget->ClientRect();
    if (!area.IsEmpty()) fCompositor.SetExcluded(area);
}

void ScreenManager::IncludeWindowArea()
{
    // Lifts an exclusion made by ExcludeRect as well, and marks the whole picture since no single
    // area was remembered.
    fCompositor.ClearExcluded();
    fCompositor.Invalidate();
}

// --- The pointer.

void ScreenManager::SetSystemPointer()
{
    // Without the application's cursor there is nothing to write to. Otherwise the chosen pointer
    // is assigned into it, so the application sees the change through its own object.
    if (fHooks.fApplicationCursor == nullptr) return;
    *fHooks.fApplicationCursor = fUseAlternatePointer != 0 ? fAlternatePointer : fStandardPointer;
    fHooks.fApplicationCursor->Show();
}

// An object without a definition stands for the system pointer: showing it empties the cursor
// layer, hiding it hides the mouse cursor. An object with one is drawn from its stage, and the
// roles turn round: showing it hides the system pointer, hiding it brings that pointer back. The
// object's state is set in every case.
void ScreenManager::ShowPointer(RuntimeObject& object, DisplayElement* stage, int32_t show)
{
    object.SetState(show);
    if (object.Definition() == nullptr) {
        if (show != 0) {
            fCursorLayer.RemoveAll();
            SetSystemPointer();
        } else {
            ShowMouseCursor(false);
        }
        return;
    }
    if (stage != nullptr) ItemPart::SetEnabled(*stage, show);
    if (show == 0) {
        fCursorLayer.RemoveElement(stage);
        SetSystemPointer();
        return;
    }
    ShowMouseCursor(false);
    // Empties the layer first, so that one drawn pointer at most is on it.
    fCursorLayer.RemoveAll();
    fCursorLayer.Add(stage, Point(0, 0));
}

// --- The conversation box's areas.

void ScreenManager::SetBoxGraphicFrames(std::optional<Rect> frame, std::optional<Rect> text)
{
    // Either area may be absent; it is then handed to the area tests as absent, not as an empty
    // rectangle.
    fBoxFrame = frame;
    fBoxText = text;
}

// No position means that there is no box. A box that has no position of its own counts as standing
// at (0, 0), so the area tests can tell the two cases apart.
std::optional<Point> ScreenManager::BoxPosition() const
{
    RuntimeObjectTable* objects = Objects();
    RuntimeObject* box = objects != nullptr ? objects->FirstOfKind7() : nullptr;
    if (box == nullptr) return std::nullopt;
    return box->Position().value_or(Point());
}

// The leading :: is needed here and in the tests below: without it the name would find the member
// itself, not the free function that does the test.
bool ScreenManager::InBoxFrame(const Point& point) { return ::InBoxFrame(BoxPosition(), fBoxFrame, point); }

bool ScreenManager::InBoxRightTab(const Point& point) { return ::InBoxRightTab(BoxPosition(), point); }

bool ScreenManager::InBoxLeftTab(const Point& point) { return ::InBoxLeftTab(BoxPosition(), point); }

bool ScreenManager::InBoxClose(const Point& point) { return ::InBoxClose(BoxPosition(), point); }

bool ScreenManager::InBoxText(const Point& point) { return ::InBoxText(BoxPosition(), fBoxText, point); }

bool ScreenManager::InHeldList(const Point& point)
{
    RuntimeObjectTable* objects = Objects();
    // Unlike the box tests, this one passes no position, only whether the object of kind 32
    // exists.
    return ::InHeldList(objects != nullptr && objects->FirstOfKind32() != nullptr, point);
}

// Drops the colour's alpha and packs the rest with red highest: red 255, green 128, blue 0 gives
// 0xFF8000. The tint is remembered even when there is no display to show it on.
void ScreenManager::SetScreenTint(const Color& colour)
{
    fTint = Color(colour.red, colour.green, colour.blue, 0);
    fTintOn = true;
    if (fTintDisplay != nullptr)
        fTintDisplay->SetTint(static_cast<uint32_t>(fTint.red) << 16 | static_cast<uint32_t>(fTint.green) << 8 |
                              fTint.blue);
}

void ScreenManager::ResetPalette()
{
    // Only the flag is cleared; fTint keeps its last colour, so read it together with fTintOn.
    fTintOn = false;
    if (fTintDisplay != nullptr) fTintDisplay->SetTint(kestro::host::kNoTint);
}
