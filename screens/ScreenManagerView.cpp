// The screen manager's view: the view stage, the choice between composited
// and direct display of the view's movie, the fade of the view and the
// backdrops behind it.
#include "core/LayoutConstants.h"
#include "runtime/RuntimeObject.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/ColorFadeTransition.h"
#include "screens/ScreenManager.h"

namespace {

// Asset formats of movies that draw into the view stage while they play.
constexpr int32_t kStageMovieFormats[] = {22, 23};
// A direct movie of exactly this size keeps its own frame.
constexpr int32_t kFullMovieWidth = 600;
constexpr int32_t kFullMovieHeight = 400;
// The fade of the view stage: start, length, steps and strength.
constexpr uint32_t kFadeStart = 500;
constexpr uint32_t kFadeLength = 1000;
constexpr int32_t kFadeSteps = 8;
constexpr int32_t kFadeStrength = 100;
// Enough redraws for any fade: its steps, a draw beyond the last, and room
// for redraws that found nothing dirty.
constexpr int32_t kFadeRedrawLimit = 64;

// Keeps the size and drops the place: a rectangle from (10, 20) to (110, 70) becomes (0, 0) to
// (100, 50).
Rect AtOrigin(const Rect& rect) { return Rect(0, 0, rect.Width(), rect.Height()); }

}  // namespace

// The single stage is built on the first call and lives until the program ends, so its address can
// be kept in layers and compared.
FillElement& ViewStage()
{
    static FillElement stage;
    return stage;
}

DisplayElement* GetSecondaryApplicationObject() { return &ViewStage(); }

void ScreenManager::ViewArea(Rect& out) const { out = kLayoutInset; }

void ScreenManager::ResizeViewStage()
{
    // Without a captions hook captions count as off, and the stage takes the full layout inset.
    const bool captions = fHooks.fCaptionsOn && fHooks.fCaptionsOn();
    ViewStage().SetBounds(AtOrigin(captions ? kCaptionViewArea : kLayoutInset));
}

// The effect is given when the stage enters the layer, so changing it means taking the stage out
// and adding it again. Null enters it plain.
void ScreenManager::ReenterViewStage(GraphicBase* effect)
{
    FillElement& stage = ViewStage();
    fViewLayer.RemoveElement(&stage);
    fViewLayer.Add(&stage, kViewCorner, effect);
}

// Sets where the movies draw: in direct mode the direct movie draws to the window, in composited
// mode it and the view's media draw into the stage. Asking for kDirect is only a wish, which
// NeedsComposition can turn down; other unknown modes change nothing.
void ScreenManager::SetViewMode(int32_t mode)
{
    RuntimeObjectTable* objects = Objects();
    DisplayElement* link = nullptr;
    if (objects != nullptr) {
        RuntimeObject* view = objects->FirstOfKind4();
        if (view != nullptr && !view->IsSuspended()) link = view->MediaElement();
    }
    // The stored pointer is kept only while some object of kind 27 still has that element. This
    // has to come before the movie is used below, since its player may be gone.
    if (fDirectMovie != nullptr) {
        bool live = false;
        if (objects != nullptr) {
            for (RuntimeObject* player : objects->Snapshot(27)) live = live || player->MediaElement() == fDirectMovie;
        }
        if (!live) fDirectMovie = nullptr;
    }
    if (mode == kDirect) {
        // Cleared before NeedsComposition, which may set it again for this same switch.
        fSkipRedraw = false;
        mode = NeedsComposition() ? kComposited : kDirect;
    }
    if (mode != kDirect && mode != kComposited) return;
    const int32_t previous = fViewMode;

    if (mode == kDirect) {
        if (fDirectMovie != nullptr && fDirectMovie->IsOpen()) {
            const bool pending = fHooks.fWorkPending && fHooks.fWorkPending();
            // Drawn before the movie's frame is excluded and the stage leaves the layer, so the
            // window is up to date around the movie.
            if (!pending && !fSkipRedraw) RedrawAll();
            Rect frame = fDirectMovie->GetBounds();
            // A 320 by 240 movie is placed at kViewCorner with its size kept, while one of 600 by
            // 400 stays at its own place.
            if (frame.Width() != kFullMovieWidth || frame.Height() != kFullMovieHeight) {
                frame = Rect(kViewCorner.x, kViewCorner.y, kViewCorner.x + frame.Width(),
                             kViewCorner.y + frame.Height());
            }
            if (!frame.IsEmpty()) ExcludeRect(frame);
            fViewLayer.RemoveAll();
            fDirectMovie->SetBounds(frame);
            fDirectMovie->SetTargetWindow(fTarget);
        }
    } else {
        if (fDirectMovie != nullptr && fDirectMovie->IsOpen()) {
            // Drawing into the stage uses the stage's own coordinates, so the bounds move to the
            // origin before the target changes.
            fDirectMovie->SetBounds(AtOrigin(fDirectMovie->GetBounds()));
            fDirectMovie->SetTargetElement(&ViewStage());
            // Only a switch from direct mode needs this: the movie has been drawing to the window,
            // so it is invalidated and run once to put its picture in the stage.
            if (previous == kDirect) {
                fDirectMovie->Invalidate();
                fDirectMovie->Task(Milliseconds(0));
            }
        }
        if (link != nullptr) {
            link->SetBounds(AtOrigin(link->GetBounds()));
            link->SetTargetElement(&ViewStage());
            // While the direct movie plays, the view's media is retargeted but not redrawn, so it
            // does not paint over the movie in the shared stage.
            const bool directQuiet = fDirectMovie == nullptr || !fDirectMovie->IsPlaying();
            if (previous == kDirect && directQuiet) {
                link->Invalidate();
                link->Task(Milliseconds(0));
            }
        }
        IncludeRect();
        bool unique = false;
        // Empty bounds mean the stage is not in the layer, so repeated composited calls do not add
        // it twice.
        if (fViewLayer.ElementBounds(&ViewStage(), unique).IsEmpty()) fViewLayer.Add(&ViewStage(), kViewCorner);
    }
    fViewMode = mode;
}

// Tests the reasons for composition in turn and stops at the first that holds; without an object
// table the answer is true. It can also set fSkipRedraw, so it is more than a query.
bool ScreenManager::NeedsComposition()
{
    RuntimeObjectTable* objects = Objects();
    if (objects == nullptr) return true;
    bool pending = false;
    for (RuntimeObject* player : objects->Snapshot(27)) {
        // A start that is pending, or an idle stage movie other than the direct one, lifts two of
        // the reasons below: the active view and the backdrop.
        if (player->StartPending()) {
            pending = true;
            break;
        }
        const int32_t format = player->AssetFormat();
        const bool stageMovie = format == kStageMovieFormats[0] || format == kStageMovieFormats[1];
        if (stageMovie && player->MediaElement() != fDirectMovie && player->GetState() == 0) {
            pending = true;
            break;
        }
    }
    RuntimeObject* view = objects->FirstOfKind4();
    if (view != nullptr && view->Definition() != nullptr && !view->IsSuspended() && !pending) return true;
    if (fTextLayer.ElementCount() != 0) return true;
    // With an empty item list, direct display needs exactly one object of kind 30, and that one
    // must have kQuietLayoutId. The redraw before the switch is then skipped.
    if (objects->ItemList()->IsEmpty()) {
        const std::vector<RuntimeObject*> layouts = objects->Snapshot(30);
        if (layouts.size() != 1 || layouts.front()->GetObjectId() != kQuietLayoutId) return true;
        fSkipRedraw = true;
    }
    if (fViewLayer.HasPresentedEntry(&ViewStage())) return true;
    const Paint& backdrop = fBackdropPaints[fBackdropMode];
    if (backdrop.HasKind() && !pending) return true;
    RuntimeObject* panel = objects->FirstOfKind24();
    if (panel == nullptr) return false;
    const int32_t style = panel->PanelStyle();
    // Styles 1 to 4 compose at once. For any other style it takes two shown items of mode 1, so a
    // single one still allows direct display.
    if (style >= 1 && style <= 4) return true;
    int32_t shownItems = 0;
    for (RuntimeObject* item : objects->Snapshot(18)) {
        if (item->ItemMode() == 1 && item->GetState() != 0) ++shownItems;
    }
    return shownItems >= 2;
}

// Runs the whole fade before returning, by redrawing until the transition reports that it is done
// or the limit is reached.
void ScreenManager::FadeToColour(const Color& colour, bool fill)
{
    SetViewMode(kComposited);
    FillElement& stage = ViewStage();
    ColorFadeTransition fade(stage.GetBounds(), 0, Milliseconds(kFadeStart), Milliseconds(kFadeLength), kFadeSteps,
                             colour, kFadeStrength);
    ReenterViewStage(&fade);
    for (int32_t redraws = 0; fade.IsDone() == 0 && redraws < kFadeRedrawLimit; ++redraws) RedrawAll();
    if (fill) {
        // Filling the stage makes the colour last; without it the stage keeps its old picture once
        // the effect is taken off.
        Element::FillColor(stage, colour);
        DrawArea(kLayoutScreen, kLayoutScreen, true);
    }
    // The fade is a local object whose address the layer was given, so the stage must be entered
    // without it before this method returns.
    ReenterViewStage(nullptr);
    // The view stays as the fade left it until it is shown again; there may
    // be no view to hold.
    RuntimeObjectTable* objects = Objects();
    // SetViewMode and NeedsComposition both pass over a suspended view.
    if (RuntimeObject* view = objects != nullptr ? objects->FirstOfKind4() : nullptr) view->MarkSuspended();
}

void ScreenManager::SetBackdrop(bool clear)
{
    FillElement& stage = ViewStage();
    // The clear flag matters only in mode 0; in modes 1 and 2 the backdrop is drawn whatever was
    // passed.
    if (fBackdropMode == 0 && clear) {
        stage.SetFill(Paint());
        return;
    }
    const Paint& chosen = fBackdropPaints[fBackdropMode];
    // A backdrop is drawn into the stage, which is on screen only in composited mode. A paint
    // without a kind leaves both the mode and the stage alone.
    if (chosen.HasKind()) SetViewMode(kComposited);
    // A colour backdrop fills the stage; a pattern backdrop is drawn over it.
    if (chosen.Pattern() != nullptr) {
        const Rect frame = stage.GetBounds();
        chosen.DrawPattern(*stage.SurfaceOf(), chosen.PatternBounds(), frame, RegionHolder());
        stage.InvalidateRect(frame);
    } else if (chosen.HasKind()) {
        Element::FillColor(stage, chosen.SolidColor());
    }
}

void ScreenManager::ClearBackdrop()
{
    // Only the paint of mode 0 is dropped, so a panel's colour or pattern stays stored. The mode
    // does not change.
    fBackdropPaints[0] = Paint();
    ViewStage().SetFill(Paint());
}

void ScreenManager::ResetViewStage()
{
    ReenterViewStage(nullptr);
    Element::FillColor(ViewStage(), Color::FromStandard(18));
}

void ScreenManager::SetBackdropColour(const Color& colour)
{
    SetViewMode(kComposited);
    // Stores the colour for mode 0 without drawing it; SetBackdrop puts it in the stage.
    fBackdropPaints[0] = Paint(colour);
}

Color ScreenManager::BackdropColour() const
{
    // The same standard colour that ResetViewStage fills with, so callers get a usable colour when
    // no backdrop is set.
    if (!HasBackdrop()) return Color::FromStandard(18);
    return fBackdropPaints[0].SolidColor();
}

bool ScreenManager::HasBackdrop() const { return fBackdropPaints[0].HasKind(); }
