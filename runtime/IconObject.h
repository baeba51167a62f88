#pragma once

// The base of the player's icons: the items the strips of the screen line up
// (idea, action, emotion, inventory and evidence icons). An icon is bound to
// its ContentIcon; it shows the first enabled asset of the definition's
// picture, highlight and label lists in its own element group, highlights on
// roll while nothing is carried, and is picked up with a click when a holder
// holds it. The icon's element, its hit rectangle and its label are what the
// screen manager places.
// (1) Each of the three media links holds one count of its shared media
//     object from Show until Hide or the icon's end.
// (2) A linked media object builds its element on its first play request:
//     the icon makes one request per link when it fills its group and gives
//     it back when it lets the link go.
// (3) The group is filled once, by the first command event that finds it
//     empty; command 0 only takes the highlight and the roll-over text away.

#include <cstdint>
#include <optional>

#include "core/Font.h"
#include "core/Rect.h"
#include "media/StageElement.h"
#include "runtime/RuntimeObject.h"

class ClipObject;
class ContentIcon;
class TextElement;

// How a linked media object presents itself: as the element it built.
enum class IconPresentation : int32_t { kMovie = 0, kPicture = 1, kFrameList = 2, kNone = -1 };

// The presentation of the media object's element; kNone without one and for
// a text.
IconPresentation PresentationOf(const ClipObject* media);

class IconObject : public TriggeredObject {
public:
    IconObject() = default;
    // Binds the definition with its trigger list; null binds nothing.
    explicit IconObject(ContentIcon* definition);
    ~IconObject() override;
    IconObject(const IconObject&) = delete;
    IconObject& operator=(const IconObject&) = delete;

    void Prepare() override;
    void OnMouseClick(ScreenEvent& event, EventQueue& queue) override;
    void OnRoll(ScreenEvent& event, EventQueue& queue) override;
    RuntimeObject* Show(ScreenEvent& event, EventQueue& queue) override;
    void Hide(ScreenEvent& event, EventQueue& queue) override;
    void OnPointTarget(ScreenEvent& event, EventQueue& queue) override;
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    SurfacePeer* GetElementLayer() override;
    DisplayElement* GetElementOwner() override { return &fGroup; }
    DisplayElement** GetElementHolder() override { return &fElementHolder; }

    // Takes back the carried item's value when it was dropped on nothing.
    virtual void OnHeldDrop(int32_t /*itemValue*/, EventQueue& /*queue*/) {}
    // The list object holding the icon; null for an icon outside a list.
    virtual RuntimeObject* GetContainer() { return nullptr; }
    // The font of the icon's label: Arial at 9 points.
    virtual Font GetLabelFont();

    // The text element of the icon's label (its rollover caption); null
    // without one.
    virtual TextElement* LabelText();
    // Where the strip of the icon's kind starts for this icon; none when the
    // strip keeps its own origin (an evidence icon of mode 1 answers one).
    virtual std::optional<Point> StripOrigin() const { return std::nullopt; }
    // The icon's own rectangle, whose size the hit rectangle takes when the
    // icon is placed: its element's bounds.
    virtual Rect ItemRect();

    // Flag 1 highlights the icon (the highlight picture, or the icon's movie
    // or frame list playing for ever); flag 0 takes the highlight away.
    void SetHighlight(int32_t flag);
    bool IsHighlighted() const { return fHighlighted != 0; }

    // The definition as the icon it is; null without one.
    ContentIcon* IconDefinition() const;

    // The object holding the icon; only a held icon is picked up by a click.
    RuntimeObject* HolderLink() const { return fHolderLink; }
    void SetHolderLink(RuntimeObject* holder) { fHolderLink = holder; }

    ClipObject* NormalLink() const { return fNormalLink; }
    ClipObject* HighlightLink() const { return fHighlightLink; }
    ClipObject* LabelLink() const { return fLabelLink; }
    StageElement& Group() { return fGroup; }

    // The hit rectangle, empty while the icon is not on the screen.
    std::optional<Rect> HitArea() const override { return fHitRect; }
    Rect HitRect() const { return fHitRect; }
    void SetHitRect(const Rect& rect) { fHitRect = rect; }

protected:
    RuntimeObject* fHolderLink = nullptr;
    StageElement fGroup{0, 1000};
    int32_t fHighlighted = 0;
    Rect fHitRect;
    ClipObject* fNormalLink = nullptr;
    ClipObject* fHighlightLink = nullptr;
    ClipObject* fLabelLink = nullptr;
    DisplayElement* fElementHolder = nullptr;
    // One bit per link (normal, highlight, label) that made a play request.
    uint32_t fPlayRequests = 0;

    // Sets the enabled-table entry of the definition disabled; nothing
    // without an entry.
    void DisableEnabledEntry();
    // Posts a command 0 and a deactivation for every live object of the
    // icon's kind, this one included.
    void CloseLiveIconsOfKind(EventQueue& queue);

private:
    // Fills the group from the links; false when the picture link has no
    // usable element.
    bool FillGroup(ScreenEvent& event, EventQueue& queue);
    // Lets every link go; with an event, posts each one's deactivation and
    // Hide and gives back its play request first.
    void ReleaseLinks(ScreenEvent* event, EventQueue* queue);
    // The links in their order.
    ClipObject** LinkAt(int32_t index);
};

// The icon's label font of the given size: Arial, made once per size and kept
// for the program's life.
Font IconLabelFont(int32_t pointSize);
