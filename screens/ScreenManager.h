#pragma once

// The game screen's layers and their composition over the main window: the
// one object that decides what the player sees. It keeps its layers in the
// compositor under fixed keys, holds the view stage (the element that shows
// the current view inside the view area), the backdrops of the view, the
// choice between a composited and a direct movie, and the system pointer
// shown while no drawn pointer is.
// (1) Keys are unsigned; the compositor keeps them in descending order, so
//     the largest key lies at the bottom and the cursor layer (0x10) on top.
// (2) A standard layer stands in the compositor exactly while it holds an
//     entry (SyncLayer); the view and cursor layers stay once added.
// (3) Every copy to the window is moved by the application's screen origin;
//     the compositor itself works in game coordinates.
// (4) A rectangle excluded for a direct movie is remembered once and given
//     back exactly once.

#include <cstdint>
#include <functional>
#include <optional>

#include "core/Color.h"
#include "core/ObjectRef.h"
#include "core/Paint.h"
#include "core/Rect.h"
#include "media/CompositeElement.h"
#include "media/FillElement.h"
#include "platform/Cursor.h"
#include "screens/ElementList.h"
#include "screens/HitTest.h"
#include "screens/ScrollListGroup.h"

class ChoiceBox;
class ClipObject;
class DisplayElement;
class Kind4Object;
class KVVariable;
class KVViewPoint;
class ResourceModule;
class RuntimeObject;
class RuntimeObjectTable;
class Window;

// A depth key of the compositor.
using LayerKey = uint32_t;

inline constexpr LayerKey kCursorLayerKey = 0x10;
inline constexpr LayerKey kChoiceContentLayerKey = 0x12;
inline constexpr LayerKey kChoiceFrameLayerKey = 0x13;
inline constexpr LayerKey kTimedLayerKey = 0x16;
inline constexpr LayerKey kPanelLayerKey = 0x18;
inline constexpr LayerKey kClearLayerKey = 0x80385;
inline constexpr LayerKey kTextLayerKey = 0x80390;
inline constexpr LayerKey kMarkLayerKey = 0x803ff;
inline constexpr LayerKey kListLayerKey = 0x80400;
inline constexpr LayerKey kKind12LayerKey = 0x80402;
inline constexpr LayerKey kKind34LayerKey = 0x80403;
inline constexpr LayerKey kKind14LayerKey = 0x80405;
inline constexpr LayerKey kKind15LayerKey = 0x80410;
inline constexpr LayerKey kKind16LayerKey = 0x80411;
inline constexpr LayerKey kKind18LayerKey = 0x80440;
inline constexpr LayerKey kDebugLayerKey = 0x80600;
inline constexpr LayerKey kCarriedLayerKey = 0x80800;
inline constexpr LayerKey kPanelFillLayerKey = 0x81001;
inline constexpr LayerKey kPanelColourLayerKey = 0x81002;
inline constexpr LayerKey kViewLayerKey = 0x81003;
inline constexpr LayerKey kBottomLayerKey = 0x100000;

// The pointer resources of the system pointer.
inline constexpr int32_t kStandardPointerId = 129;
inline constexpr int32_t kAlternatePointerId = 132;
// The message shown when the screen cannot be set up.
inline constexpr uint32_t kScreenSetUpMessage = 16;
// The view area's top-left corner on the screen.
inline const Point kViewCorner(20, 90);
// The one kind-30 object that lets the view play and needs no redraw before
// the view turns direct.
inline constexpr int32_t kQuietLayoutId = 0xDEFA;
// Each pass of a view transition waits this long on the host clock.
inline constexpr uint32_t kTransitionFrameMilliseconds = 20;

// The view stage: the fill element of the view area, placed at the view
// area's corner in the view layer. Asset players, the view object and the
// panels own their elements through it.
FillElement& ViewStage();
DisplayElement* GetSecondaryApplicationObject();

// What the screen manager reads of the application; each member may be left
// empty (origin (0, 0), captions off, no pending work, no players,
// transitions and live environments on, no inventory to show or hide, no
// wait, no strings, no application cursor).
struct ScreenManagerHooks {
    std::function<Point()> fOrigin;
    std::function<bool()> fCaptionsOn;
    std::function<bool()> fWorkPending;
    std::function<void(int32_t)> fServiceAssetPlayers;
    std::function<bool()> fTransitionsOn;
    std::function<bool()> fLiveEnvironmentsOn;
    std::function<void(bool)> fShowInventory;
    // The host's wait, which moves the clock of a headless host.
    std::function<void(uint32_t)> fWait;
    const ResourceModule* fStrings = nullptr;
    ::Cursor* fApplicationCursor = nullptr;
};

class ScreenManager : public ConversationBoxAreas {
public:
    // Display modes of the view.
    enum ViewMode : int32_t { kDirect = 0, kComposited = 1, kNoMode = 2 };
    // The layers held in element lists.
    enum class Layer {
        kTimed, kView, kMark, kKind12, kKind14, kKind16, kKind15, kKind18, kCursor, kPanel, kPhoto,
        kKind34, kChoiceFrame, kChoiceContent, kText, kCarried, kClear, kBottom, kDebug
    };

    // Loads the two pointer resources.
    ScreenManager();
    ~ScreenManager() override;
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    void SetHooks(ScreenManagerHooks hooks) { fHooks = std::move(hooks); }
    ScreenManagerHooks& Hooks() { return fHooks; }
    // Where the game area's corner lies in the window.
    Point Origin() const;

    // --- Start-up and shut-down.
    // Binds the screen to the window: the compositor, the cursor layer, the
    // standard layers, the item strips, the view stage and the conversation
    // box's texts. A failure shows message 16 and answers false.
    bool Attach(Window* window);
    Window* Attached() const { return fTarget; }
    bool PrepareCompositor();
    // The later set-up steps of Attach, each true when done; by default they
    // have nothing to set up.
    void SetStripSetUp(std::function<bool()> step) { fStripSetUp = std::move(step); }
    void SetPanelTextSetUp(std::function<bool()> step) { fPanelTextSetUp = std::move(step); }
    void Shutdown();
    void ReleaseViewStage();

    // --- Layers.
    ElementList& LayerOf(Layer layer);
    ScrollListGroup& ListLayer() { return fListLayer; }
    ScrollListGroup& HeldLayer() { return fHeldLayer; }
    bool SyncLayer(SurfacePeer* layer, LayerKey key);
    void SyncLayers();
    void RemoveStandardLayers();
    // Adds the cursor layer and syncs the rest; true when the cursor layer was added.
    bool ReattachLayers();
    CompositeElement& RootElement() { return fCompositor; }
    // The panel layer's key, by the style of the panel being shown.
    void SetPanelKey(LayerKey key) { fPanelKey = key; }

    // --- Drawing.
    // Brings the live objects' media up to date and redraws what is dirty.
    void RedrawAll();
    // Prepares the object when it is activated and not suspended.
    void RefreshObject(RuntimeObject* object);
    // Composes source and copies it to destination moved by the screen origin.
    bool DrawArea(const Rect& source, const Rect& destination, bool clear);
    // The window's paint: the composed picture copied into the part of the
    // window (window coordinates) asked for.
    void Repaint(const Rect& windowArea);

    // --- The view.
    void SetViewMode(int32_t mode);
    int32_t ViewMode() const { return fViewMode; }
    bool NeedsComposition();
    // Whether NeedsComposition found the view needs no redraw before a switch.
    bool SkipsRedraw() const { return fSkipRedraw; }
    // The movie that may draw straight into the window, or null.
    void SetDirectMovie(DisplayElement* movie) { fDirectMovie = movie; }
    DisplayElement* DirectMovie() const { return fDirectMovie; }
    void FadeToColour(const Color& colour, bool fill);
    void SetBackdrop(bool clear);
    void ClearBackdrop();
    void ResetViewStage();
    void SetBackdropColour(const Color& colour);
    Color BackdropColour() const;
    bool HasBackdrop() const;
    // Selects paint 0 (the view's), 1 (colour panels) or 2 (pattern panels).
    void SetBackdropMode(int32_t mode) { fBackdropMode = mode; }
    Paint& BackdropPaint(int32_t mode) { return fBackdropPaints[mode]; }
    void ResizeViewStage();
    void ViewArea(Rect& out) const;

    // --- Showing the view (the view object's asset in the view stage).
    // Show 0 takes a direct view off the screen; nonzero shows the view's
    // element, through its transition when transitions are on, and starts
    // it or holds it on a frame. The value is stored in the view's state.
    void ShowView(Kind4Object& view, int32_t show);
    // Suspend 1 stops the view's element, 0 lets it go on (or steps it).
    void SuspendView(Kind4Object& view, int32_t suspend);
    // The element's looping and play range as the media object was made with.
    static void RestorePlayRange(ClipObject& media);
    // Whether no kind-30 object but except (or the quiet layout) is live.
    bool NoOtherKind30(const RuntimeObject* except) const;
    // The view point beside the view in the direction (1 to 3), found through
    // the navigation links of the standard hotspots; null when none is.
    static KVViewPoint* NeighbourViewPoint(const Kind4Object& view, int32_t direction);
    // The standard navigation hotspot ids, by index 0 to 7 (0 outside).
    static int32_t NavigationHotspotId(int32_t index);
    static void SetNavigationHotspotId(int32_t index, int32_t id);
    // Whether the view's element draws straight into the window.
    bool PlaysDirect(const Kind4Object& view) const;

    // --- The script's view variables. Registering holds the variable (one
    // count) and lets the previous one go; without one, reads answer 0 and
    // writes do nothing. Shutdown lets both go.
    void RegisterViewStateVariable(KVVariable* variable);
    int32_t ViewStateValue() const;
    void SetViewStateValue(int32_t value);
    void RegisterSpecialViewVariable(KVVariable* variable);
    int32_t SpecialViewValue() const;
    void SetSpecialViewValue(int32_t value);

    // --- Boxes. Shows (1) or hides (0) the choice box in the two choice
    // layers; nothing when the box's shown flag already says so.
    void ShowChoiceBox(ChoiceBox& box, int32_t show);

    // --- Debug and bottom layers.
    void ShowDebugElement(DisplayElement* element, bool show, const Point& position);
    void ToggleDebugLayer();
    bool IsFrameTimingShown() const { return fCompositor.ShowsFrameRate(); }
    void ShowFrameTiming(bool show) { fCompositor.SetFrameRateDisplay(show); }
    void SetBottomLayer(bool shown);
    bool BottomLayerShown() const { return fBottomLayerShown != 0; }

    // --- Areas kept out of composition.
    void ExcludeRect(const Rect& rect);
    void IncludeRect();
    Rect ExcludedRect() const { return fExcludedRect; }
    void ExcludeWindowArea();
    void IncludeWindowArea();

    // --- The pointer. Shows (1) or hides (0) the object's drawn pointer,
    // stage; an object without definition stands for no drawn pointer.
    void ShowPointer(RuntimeObject& object, DisplayElement* stage, int32_t show);
    void SetUseAlternatePointer(bool use) { fUseAlternatePointer = use ? 1 : 0; }
    const ::Cursor& StandardPointer() const { return fStandardPointer; }
    const ::Cursor& AlternatePointer() const { return fAlternatePointer; }

    // --- The conversation box's areas, for the hit test. The frames of the
    // box's graphics are given once they are loaded.
    void SetBoxGraphicFrames(std::optional<Rect> frame, std::optional<Rect> text);
    int32_t ItemAtForRelease(const Point&) override { return 0; }
    int32_t ItemAtForPress(const Point&) override { return 0; }
    int32_t ItemAt(const Point&) override { return 0; }
    bool InBoxFrame(const Point& point) override;
    bool InBoxRightTab(const Point& point) override;
    bool MarkLayerShown() override { return fMarkLayer.ElementCount() != 0; }
    bool InBoxLeftTab(const Point& point);
    bool InBoxClose(const Point& point);
    bool InBoxText(const Point& point);
    bool InHeldList(const Point& point);

private:
    RuntimeObjectTable* Objects() const;
    std::optional<Point> BoxPosition() const;
    void SetSystemPointer();
    void ShowSetUpFailure();
    // Re-enters the view stage in the view layer, presented by effect.
    void ReenterViewStage(GraphicBase* effect);
    // Runs the view's transition (type 1 to 3) from the stage's picture to
    // the element's first frame.
    void RunViewTransition(Kind4Object& view, DisplayElement& element, int32_t type, bool direct);
    bool TransitionsOn() const { return !fHooks.fTransitionsOn || fHooks.fTransitionsOn(); }
    bool LiveEnvironmentsOn() const { return !fHooks.fLiveEnvironmentsOn || fHooks.fLiveEnvironmentsOn(); }
    void ShowInventory(bool shown);
    Rect GameFrameOf(DisplayElement& element) const;
    void ReleaseViewVariables();

    Paint fBackdropPaints[3];
    int32_t fBackdropMode = 0;
    ElementList fTimedLayer;
    ElementList fViewLayer;
    ScrollListGroup fListLayer;
    ElementList fMarkLayer;
    ElementList fKind12Layer;
    ElementList fKind14Layer;
    ElementList fKind16Layer;
    ElementList fKind15Layer;
    ElementList fKind18Layer;
    ElementList fCursorLayer;
    ElementList fPanelLayer;
    ScrollListGroup fHeldLayer;
    ElementList fPhotoLayer;
    ElementList fKind34Layer;
    ElementList fChoiceFrameLayer;
    ElementList fChoiceContentLayer;
    ElementList fTextLayer;
    ElementList fCarriedLayer;
    ElementList fClearLayer;
    ElementList fBottomLayer;
    ElementList fDebugLayer;
    int32_t fDebugShown = 0;
    CompositeElement fCompositor;
    int32_t fViewMode = kNoMode;
    DisplayElement* fDirectMovie = nullptr;
    Window* fTarget = nullptr;
    int32_t fBottomLayerShown = 0;
    ::Cursor fStandardPointer;
    ::Cursor fAlternatePointer;
    int32_t fUseAlternatePointer = 0;
    Rect fExcludedRect;
    LayerKey fPanelKey = kPanelLayerKey;
    bool fSkipRedraw = false;
    std::optional<Rect> fBoxFrame;
    std::optional<Rect> fBoxText;
    std::function<bool()> fStripSetUp;
    std::function<bool()> fPanelTextSetUp;
    ScreenManagerHooks fHooks;
    ObjectRef<KVVariable> fViewStateVariable;
    ObjectRef<KVVariable> fSpecialViewVariable;
};
