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
//     entry (SyncLayer); the view and cursor layers stay once added. A layer
//     whose last element ended in it (ElementList) stays, empty, until the
//     next sync.
// (3) Every copy to the window is moved by the application's screen origin;
//     the compositor itself works in game coordinates.
// (4) A rectangle excluded for a direct movie is remembered once and given
//     back exactly once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/Color.h"
#include "core/Font.h"
#include "core/ObjectRef.h"
#include "core/Paint.h"
#include "core/Rect.h"
#include "media/AssetPlaying.h"
#include "host/Display.h"
#include "media/CompositeElement.h"
#include "media/FillElement.h"
#include "media/Graphic.h"
#include "platform/Cursor.h"
#include "screens/ElementList.h"
#include "screens/HitTest.h"
#include "screens/ScrollListGroup.h"

class AssetPlayerObject;
class ClipObject;
class DisplayElement;
class EventQueue;
class IconObject;
class Kind4Object;
class KVVariable;
class KVViewPoint;
class MainMenuScreen;
class ResourceModule;
class RuntimeObject;
class RuntimeObjectTable;
class String;
class TextElement;
class TextListBox;
class TextObject;
class Window;

// A depth key of the compositor.
using LayerKey = uint32_t;

inline constexpr LayerKey kCursorLayerKey = 0x10;
inline constexpr LayerKey kChoiceContentLayerKey = 0x12;
inline constexpr LayerKey kChoiceFrameLayerKey = 0x13;
inline constexpr LayerKey kTimedLayerKey = 0x16;
inline constexpr LayerKey kPanelLayerKey = 0x18;
inline constexpr LayerKey kFlashLayerKey = 0x80380;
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
// The one text element that shows the closed caption of a playing sound in
// the clear layer; Attach gives it its font and colour.
TextElement& CaptionTextElement();
// Whether the main menu's intro has played in this run; only the menu's
// first presentation plays it.
bool IntroPlayed();
void SetIntroPlayed(bool played);

// What the screen manager reads of the application; each member may be left
// empty (captions off, no pending work, no players,
// transitions and live environments on, no
// wait, no strings, no application cursor).
struct ScreenManagerHooks {
    std::function<bool()> fCaptionsOn;
    std::function<bool()> fWorkPending;
    std::function<void(int32_t)> fServiceAssetPlayers;
    std::function<bool()> fTransitionsOn;
    std::function<bool()> fLiveEnvironmentsOn;
    // The host's wait, which moves the clock of a headless host. False once
    // the program is asked to end: the caller stops what it waits for and
    // draws no more of it.
    std::function<bool(uint32_t)> fWait;
    const ResourceModule* fStrings = nullptr;
    ::Cursor* fApplicationCursor = nullptr;
    // The Rollover Text preference (off when empty) and the preferences'
    // flash time in milliseconds (10 when empty).
    std::function<bool()> fRolloverTextOn;
    std::function<uint32_t()> fFlashTime;
    // The application's language code (0 when empty).
    std::function<int32_t()> fLanguage;
    // Whether the effects volume preference is 0 (false when empty).
    std::function<bool()> fEffectsSilent;
    // The Skip Intro preference (off when empty).
    std::function<bool()> fSkipIntro;
    // The inventory mode preference, 'V' or 'H' ('H' when empty).
    std::function<char()> fInventoryMode;
};

// One strip of items: where its elements go and which way it grows.
struct StripLayout {
    // Directions a strip grows in.
    enum Direction : int32_t { kDown = 0, kUp = 1, kRight = 2, kLeft = 3 };

    int32_t fCount = 0;
    Point fOrigin;
    Point fNext;
    int32_t fGap = 5;
    // 1: an element's top-left corner goes to fNext; 0: its bottom-left.
    int32_t fTopAnchored = 1;
    int32_t fDirection = kRight;
};

// A panel that puts its own elements into the panel layer and takes them out
// again, and the paint a pattern panel lays behind the view.
class PanelLayerMember {
public:
    virtual ~PanelLayerMember() = default;
    virtual void AddToLayer(ElementList& layer) = 0;
    virtual void RemoveFromLayer(ElementList& layer) = 0;
    virtual Paint PatternPaint() const { return Paint(); }
};

// What the screen manager places of a choice box: its frame, its message
// text, up to three buttons (null when absent), each at its position, and
// the box's shown flag.
class ChoiceBoxParts {
public:
    static constexpr int32_t kButtonCount = 3;

    virtual ~ChoiceBoxParts() = default;
    virtual DisplayElement* FrameElement() = 0;
    virtual Point FramePosition() const = 0;
    virtual DisplayElement* TextElementOfBox() = 0;
    virtual Point TextPosition() const = 0;
    virtual DisplayElement* ButtonElement(int32_t index) = 0;
    virtual Point ButtonPosition(int32_t index) const = 0;
    virtual int32_t Shown() const = 0;
    virtual void SetShown(int32_t shown) = 0;
};

// How a holder (kind 31) styles the text it carries: colour, font and
// alignment; its definition's bounds give the text its frame and, doubled
// unless single-width is set, its wrap width; with no-wrap set the text
// keeps its own text rectangle.
struct CarriedTextStyle {
    Color fColor;
    Font fFont;
    int32_t fAlignment = 0;
    bool fNoWrap = false;
    bool fSingleWidth = false;
    Rect fBounds;
};

// What a holder shows of the media object it carries: the object's element
// and its build status (AssetBuildStatus); no element when the holder
// carries nothing, or its object has no definition or no element.
struct CarriedMedia {
    DisplayElement* fElement = nullptr;
    int32_t fStatus = kBuiltNothing;
};
// The carried media of a media object (null: none).
CarriedMedia CarriedMediaOf(const ClipObject* media);

// What the screen manager reads of a holder (kind 31) beyond its layer key,
// position and definition: the media it carries, whether its definition is
// hidden, and the style of a carried text.
class CarriedHolder {
public:
    virtual ~CarriedHolder() = default;
    virtual CarriedMedia Carried() const = 0;
    virtual bool DefinitionHidden() const { return false; }
    virtual CarriedTextStyle CarriedStyle() const { return CarriedTextStyle(); }
};

// What the screen manager lays out of the conversation box: its position,
// its two topic text lists (entry 0 the new topics, 1 those raised), the
// dialog graphics by number, whether a topic item is listed, how many topics
// are new, and where the box keeps the list that was current and its own
// shown flag.
class ConversationBoxParts {
public:
    virtual ~ConversationBoxParts() = default;
    virtual Point BoxOrigin() const = 0;
    virtual TextListBox* NewTopicsList() = 0;
    virtual TextListBox* RaisedTopicsList() = 0;
    virtual DisplayElement* DialogGraphic(int32_t number) = 0;
    virtual bool HasListedTopic() = 0;
    virtual int32_t CountNewTopics() = 0;
    virtual void SetCurrentTopic(int32_t index) = 0;
    virtual int32_t Shown() const = 0;
    virtual void SetShown(int32_t shown) = 0;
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

    // --- Start-up and shut-down.
    // Binds the screen to the window: the compositor, the cursor layer, the
    // standard layers, the item strips, the view stage and the conversation
    // box's texts. A failure shows one message (message 16, or what the
    // panel text step told) and answers false.
    bool Attach(Window* window);
    Window* Attached() const { return fTarget; }
    bool PrepareCompositor();
    // Tells the player that the screen could not be set up (message 16).
    void ShowSetUpFailure();
    // The later set-up steps of Attach, each true when done: by default the
    // strips are set up (SetupStrips) and the panel texts need nothing. A
    // strip step that fails is told as the screen's set-up failure; a panel
    // text step tells its own failure (what it could not make), once.
    void SetStripSetUp(std::function<bool()> step) { fStripSetUp = std::move(step); }
    void SetPanelTextSetUp(std::function<bool()> step) { fPanelTextSetUp = std::move(step); }
    const std::function<bool()>& StripSetUp() const { return fStripSetUp; }
    const std::function<bool()>& PanelTextSetUp() const { return fPanelTextSetUp; }
    void Shutdown();
    void ReleaseViewStage();
    // The start of the program's tear-down, before any live object ends:
    // every layer leaves the compositor, the element layers let go of their
    // elements, and from then on nothing is composed, stepped or drawn.
    // Objects then end as they stand.
    void BeginTearDown();

    // --- Layers.
    ElementList& LayerOf(Layer layer);
    // The layer that shows an object of this kind: the view layer for views
    // and asset players, the item layers of the icon kinds, the cursor,
    // photo, kind-34 and text layers, and for an interface item the layer
    // that holds its carried element; null for any other kind.
    ElementList* LayerForObject(const RuntimeObject& object);
    ScrollListGroup& ListLayer() { return fListLayer; }
    ScrollListGroup& HeldLayer() { return fHeldLayer; }
    bool SyncLayer(SurfacePeer* layer, LayerKey key);
    void SyncLayers();
    void RemoveStandardLayers();
    // Takes every layer that shows the game out of the compositor: the
    // standard layers and the holder, held, mark and photo layers; the
    // pointer's and the choice box's stay. A layer taken out comes back with
    // the next element shown in it.
    void RemoveGameLayers();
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

    // --- The tint.
    // The display the tint is shown on (null: none).
    void SetTintDisplay(kestro::host::Display* display) { fTintDisplay = display; }
    // Switches the tint on with the colour (its extra byte is not used) and
    // shows it.
    void SetScreenTint(const Color& colour);
    // Takes the tint away: the screen shows its colours as drawn.
    void ResetPalette();
    bool TintOn() const { return fTintOn; }
    const Color& TintColour() const { return fTint; }

    // --- The view.
    void SetViewMode(int32_t mode);
    int32_t ViewMode() const { return fViewMode; }
    bool NeedsComposition();
    // Whether NeedsComposition found the view needs no redraw before a switch.
    bool SkipsRedraw() const { return fSkipRedraw; }
    // Whether an element the composition ticks is playing (the direct movie
    // too): the screen then changes with time alone.
    bool HasPlayingElement();
    // Whether a change waits to be drawn: a redraw would repaint some of the
    // screen.
    bool HasRedrawPending() { return fCompositor.HasAreaToCompose(); }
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

    // --- The script's view variables, held in slots of RegisteredVariables.
    // Registering holds the variable (one count) and lets the previous one
    // go; without one, reads answer 0 and writes do nothing.
    void RegisterViewStateVariable(KVVariable* variable);
    int32_t ViewStateValue() const;
    void SetViewStateValue(int32_t value);
    void RegisterSpecialViewVariable(KVVariable* variable);
    int32_t SpecialViewValue() const;
    void SetSpecialViewValue(int32_t value);

    // --- Showing items, panels and boxes. Every show operation takes the
    // show flag (nonzero shows) and puts the object's element into its layer
    // or takes it out.
    // The item strips: 0 idea icons (kind 12), 1 action icons (14), 2
    // inventory items (16), 3 emotion icons (15), 4 evidence icons of mode 0
    // (18), 5 evidence icons of mode 1, 6 hint icons (34).
    static constexpr int32_t kStripCount = 7;
    void SetupStrips();
    // Every strip's origin, and its next place, by the captions and
    // rollover preferences.
    void PlaceStrips();
    const StripLayout& Strip(int32_t index) const { return fStrips[index]; }
    void ShowKind12Item(IconObject& item, int32_t show);
    void ShowKind14Item(IconObject& item, int32_t show);
    void ShowKind15Item(IconObject& item, int32_t show);
    // greyed: when showing with it set, the item's entry is drawn greyed.
    void ShowKind16Item(IconObject& item, int32_t show, const int32_t* greyed);
    void ShowKind18Item(IconObject& item, int32_t show);
    void ShowKind34Item(IconObject& item, int32_t show);
    // The icon's label centred under its element, in its kind's layer.
    void ShowRolloverText(IconObject& item, int32_t show);
    // Kind 37: the object's element at its position for the element's
    // duration; the timer's record posts its hide and its end.
    void ShowTimedElement(RuntimeObject& object, int32_t show);
    // Kinds 35 and 36: the text element in the text layer.
    void ShowTextObject(TextObject& object, int32_t show);
    // Kind 38: with a nonzero value, the text shown for half the flash time
    // while the main thread waits, then taken away again.
    void FlashElement(TextObject& object, int32_t value);
    // Objects that draw themselves: only the show flag is kept.
    static void ShowStateOnly(RuntimeObject& object, int32_t show);
    // Panels (kind 24): the viewfinder's element at (0, 0); a panel that
    // adds itself; the pattern and the colour panels over their backdrops.
    void ShowViewfinderPanel(RuntimeObject& panel, DisplayElement* element, int32_t show);
    void ShowPanel24(RuntimeObject& panel, PanelLayerMember& member, int32_t show);
    void ShowPatternPanel(RuntimeObject& panel, PanelLayerMember& member, int32_t show);
    void ShowColourPanel(RuntimeObject& panel, PanelLayerMember& member, int32_t show);
    // Rebinds the carried layer's entries to effect (none when flag is 0).
    void SetCarriedEffect(bool flag, GraphicBase* effect);
    // The effect of carried media under the colour panel: by default the
    // colour panel's green tint.
    GraphicBase* CarriedEffect() { return fCarriedEffect; }
    void SetCarriedEffectGraphic(GraphicBase* effect) { fCarriedEffect = effect; }
    // The tint of carried media over a view backdrop of a blend colour.
    Graphic& PatternEffect() { return fPatternEffect; }
    // A photo's element at its position in the photo layer, under its key.
    void ShowPhoto(RuntimeObject& photo, DisplayElement* element, const Point& position, LayerKey key,
                   int32_t show);
    void ShowChoiceBox(ChoiceBoxParts& box, int32_t show);
    // Kind 31: the element of the media object the holder carries (a
    // CarriedHolder) at the holder's position, in the carried layer for the
    // key 0x80800 and otherwise in the holder layer of the holder's key,
    // which the holders of one key share; a holder layer goes with the last
    // element it held. The media object's build status chooses how its
    // element is shown: a movie rewound, a picture as it is, a picture
    // sequence from its first entry looping for ever, a text styled by the
    // holder.
    void ShowCarried(RuntimeObject& holder, int32_t show);
    // The media a holder carries; none for an object that is no
    // CarriedHolder.
    static CarriedMedia CarriedMediaObject(const RuntimeObject& holder);
    // The holder layer under key; null when none is.
    ElementList* HolderLayer(LayerKey key);
    // The held layer when it holds the list, or when it has a current list;
    // else null.
    ScrollListGroup* HeldLayerIfContains(TextListBox* list);
    ScrollListGroup* HeldLayerIfCurrent();
    // The held layer's list at index, which must be one of its lists.
    TextListBox* HeldElementAt(int32_t index) { return fHeldLayer.ListAt(index); }
    // The list at a layer's cursor; null when it has none.
    static TextListBox* CurrentOfArrayLayer(ScrollListGroup& layer) { return layer.CurrentList(); }
    // Kind 32: the scrolling text list in the held layer, under the key of
    // the live holder whose object id is targetId (nothing without one).
    void ShowHeldList(RuntimeObject& heldList, int32_t targetId, TextListBox* list, int32_t show);
    // Empties the clear layer.
    void ClearLayer();

    // --- Played media and the main menu.
    // Kind 27: puts the player's element on the screen (show nonzero) with
    // its closed caption, a full-screen movie drawn straight into the
    // window, or takes it off again. The value is stored in the player's
    // state word.
    void ShowAssetPlayer(AssetPlayerObject& player, int32_t show);
    // Takes a played movie's backdrop off the screen before its owner deletes
    // it; nothing when it stands nowhere.
    void HideBackdrop(DisplayElement& backdrop);
    // Kind 25: composes the menu alone over the screen and plays its intro
    // the first time in a run (unless skipped), or takes it away. An intro
    // that a request to end the program cuts short leaves the menu on its
    // final frames, as every later showing has it.
    void ShowMainMenu(MainMenuScreen& menu, int32_t show);
    // Lays the screen out for captions on or off: the view area, the band
    // under it, a direct movie's place, the item strips and the shown items.
    void ApplyCaptionSetting(bool captionsOn, EventQueue& queue);
    // Paints the caption band under the view area with standard colour 18:
    // in the view stage always, in the window too while the view is direct.
    void ClearCaptionBand();
    // Whether the asset's closed caption is shown: with the preference on,
    // or for a few assets while the effects are silent.
    bool CaptionsWanted(int32_t assetId) const;
    // The conversation box's two topic lists in the list layer (0x80400),
    // the new topics current while there are any, with the marker when no
    // topic is new; hiding keeps the current list's index in the box.
    void ShowConversationBox(ConversationBoxParts& box, int32_t show);
    // The marker (dialog graphic 10) at (109, 0) from the box's origin, (120,
    // 0) for language 3, in the mark layer (0x803ff).
    void ShowMark(ConversationBoxParts& box, int32_t show);

    // --- Debug and bottom layers.
    void ShowDebugElement(DisplayElement* element, bool show, const Point& position);
    void ToggleDebugLayer();
    bool IsDebugLayerShown() const { return fDebugShown != 0; }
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
    bool UsesAlternatePointer() const { return fUseAlternatePointer != 0; }
    const ::Cursor& StandardPointer() const { return fStandardPointer; }
    const ::Cursor& AlternatePointer() const { return fAlternatePointer; }

    // --- The conversation box's areas, for the hit test. The frames of the
    // box's graphics are given once they are loaded.
    void SetBoxGraphicFrames(std::optional<Rect> frame, std::optional<Rect> text);
    // The topic id of the current topic list's line under the point; 0
    // without one.
    int32_t ItemAtForRelease(const Point& point) override;
    int32_t ItemAtForPress(const Point& point) override;
    int32_t ItemAt(const Point& point) override;
    bool InBoxFrame(const Point& point) override;
    bool InBoxRightTab(const Point& point) override;
    bool MarkLayerShown() override { return fCompositor.HasLayer(&fMarkLayer); }
    bool InBoxLeftTab(const Point& point);
    bool InBoxClose(const Point& point);
    bool InBoxText(const Point& point);
    bool InHeldList(const Point& point);

private:
    RuntimeObjectTable* Objects() const;
    bool RolloverTextOn() const { return fHooks.fRolloverTextOn && fHooks.fRolloverTextOn(); }
    // Places or takes away the item's element in the strip of the layer.
    void ShowItemInStrip(IconObject& item, int32_t show, ElementList& layer, StripLayout& strip);
    void ShowItemInLayerStrip(IconObject& item, int32_t show, ElementList& layer, int32_t strip, LayerKey key);
    ElementList* RolloverLayerOf(const IconObject& item);
    // Composes the area and copies it to the window, clearing the dirty
    // areas when clear is set.
    void DrawAreaAtOnce(const Rect& area, bool clear);
    std::optional<Point> BoxPosition() const;
    void SetSystemPointer();
    // Re-enters the view stage in the view layer, presented by effect.
    void ReenterViewStage(GraphicBase* effect);
    // Runs the view's transition (type 1 to 3) from the stage's picture to
    // the element's first frame.
    void RunViewTransition(Kind4Object& view, DisplayElement& element, int32_t type, bool direct);
    bool TransitionsOn() const { return !fHooks.fTransitionsOn || fHooks.fTransitionsOn(); }
    bool LiveEnvironmentsOn() const { return !fHooks.fLiveEnvironmentsOn || fHooks.fLiveEnvironmentsOn(); }
    void ShowInventory(bool shown);
    // Gives the caption text element its font, colour and unlimited width.
    void PrepareCaptionText();
    // The caption text centred in the caption area, in the clear layer.
    void ShowCaption(const String& text);
    // One pass of the menu's intro: a service step for each element given,
    // the screen drawn, one frame waited; false when the wait says the
    // program is to end.
    bool PlayIntroPass(DisplayElement* first, DisplayElement* second);
    // The menu's intro: the left picture, then the buttons over the centre
    // picture and the sound. False when it was cut short; the elements it
    // played are stopped then.
    bool PlayMainMenuIntro(MainMenuScreen& menu);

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
    kestro::host::Display* fTintDisplay = nullptr;
    Color fTint;
    bool fTintOn = false;
    std::optional<Rect> fBoxFrame;
    std::optional<Rect> fBoxText;
    StripLayout fStrips[kStripCount];
    struct HolderLayerEntry {
        LayerKey fKey;
        std::unique_ptr<ElementList> fLayer;
    };
    std::vector<HolderLayerEntry> fHolderLayers;
    Graphic fColourEffect;
    Graphic fPatternEffect;
    GraphicBase* fCarriedEffect = &fColourEffect;
    std::function<bool()> fStripSetUp;
    std::function<bool()> fPanelTextSetUp;
    ScreenManagerHooks fHooks;
    bool fTearingDown = false;
};
