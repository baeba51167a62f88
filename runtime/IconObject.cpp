// The icon base: its media links, its group, highlighting, picking up and the
// label font.
#include "runtime/IconObject.h"

#include <map>

#include "content/KVCursor.h"
#include "content/KVIcons.h"
#include "media/DisplayElement.h"
#include "media/ElementGroup.h"
#include "media/TextElement.h"
#include "runtime/CarriedItem.h"
#include "runtime/ClipObject.h"
#include "runtime/CursorObject.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EnabledTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

namespace {

// Runs an icon from its media links to its picture on the screen. Show fetches up to three media
// objects, the first nonzero command asks them to play and puts their elements into the group,
// rolls then switch the highlight, and Hide or the destructor empties the group and lets the links
// go. The links and the bits in fPlayRequests change together, so that Stop is called only for a
// link that was asked to play. A nonzero command therefore needs an earlier Show, since without a
// normal link the group stays empty.
void ShowIconRolloverText(IconObject& icon, int32_t show)
{
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->ShowRolloverText(icon, show);
}

}  // namespace

// Any answer but kNone means that the media and its element both exist, so callers use the element
// without a null test. An animation counts as a frame list only if its element really is an
// ElementGroup, which is what makes the static casts in SetHighlight and FillGroup valid.
IconPresentation PresentationOf(const ClipObject* media)
{
    DisplayElement* const element = media != nullptr ? media->Element() : nullptr;
    if (element == nullptr) return IconPresentation::kNone;
    switch (media->BuildStatus()) {
        case kBuiltMovie: return IconPresentation::kMovie;
        case kBuiltPicture: return IconPresentation::kPicture;
        case kBuiltAnimation:
            return dynamic_cast<ElementGroup*>(element) != nullptr ? IconPresentation::kFrameList
                                                                   : IconPresentation::kNone;
        default: return IconPresentation::kNone;
    }
}

Font IconLabelFont(int32_t pointSize)
{
    // One font per size, made on first use and kept for the program's life.
    static auto* const fonts = new std::map<int32_t, Font>();
    auto found = fonts->find(pointSize);
    if (found == fonts->end()) {
        // The entry is made with a default font and set up in place. Callers get a copy, so
        // changing theirs leaves the stored font as it was.
        found = fonts->emplace(pointSize, Font()).first;
        found->second.SetKind(Font::kArialKind, pointSize, false, false, 0);
    }
    return found->second;
}

IconObject::IconObject(ContentIcon* definition)
{
    SetDefinition(definition, definition != nullptr ? definition->fTriggerListId : 0);
}

IconObject::~IconObject()
{
    // The group lists elements that come from the linked media, so it is emptied before the counts
    // on those media are given back. Hide keeps the same order.
    fGroup.RemoveAll();
    ReleaseLinks(nullptr, nullptr);
    // The icon's own element is never in a layer (an icon answers none).
    delete fElementHolder;
}

ContentIcon* IconObject::IconDefinition() const { return dynamic_cast<ContentIcon*>(GetDefinition()); }

void IconObject::Prepare()
{
    // Only a movie needs preparing; it gets the same time that FillGroup sets.
    if (PresentationOf(fNormalLink) == IconPresentation::kMovie) {
        fNormalLink->Element()->SetTime(ScaledTime(1000, 0));
    }
}

// A highlight link takes precedence over the icon's own movement: with one present, the normal
// element is not started, even if the link is no picture. An icon with a plain picture and no
// highlight link changes only its flag.
void IconObject::SetHighlight(int32_t flag)
{
    DisplayElement* const normal = fNormalLink != nullptr ? fNormalLink->Element() : nullptr;
    const IconPresentation presentation = PresentationOf(fNormalLink);
    if (flag != 0) {
        fHighlighted = 1;
        if (fHighlightLink != nullptr) {
            // For a plain picture icon, FillGroup puts the normal picture at index 0 and the
            // highlight picture at index 1.
            if (PresentationOf(fHighlightLink) == IconPresentation::kPicture) fGroup.ToIndex(1);
            return;
        }
        if (presentation == IconPresentation::kMovie || presentation == IconPresentation::kFrameList) {
            // A frame list starts from its first frame at each highlight, while a movie goes on
            // from the time it has.
            if (presentation == IconPresentation::kFrameList) static_cast<ElementGroup*>(normal)->ToFirstAlways();
            normal->LoopForever();
            normal->Play(1);
        }
        return;
    }
    fHighlighted = 0;
    // A highlight picture is hidden whatever the icon's own picture is.
    if (PresentationOf(fHighlightLink) == IconPresentation::kPicture) fGroup.ToIndex(0);
    switch (presentation) {
        case IconPresentation::kMovie: normal->Stop(); break;
        case IconPresentation::kPicture: fGroup.ToIndex(0); break;
        case IconPresentation::kFrameList:
            normal->Stop();
            static_cast<ElementGroup*>(normal)->ToFirstAlways();
            break;
        case IconPresentation::kNone: break;
    }
}

// The base handler runs for every click, but without a holder the click ends there. The highlight
// and the roll-over text go before the carried item is posted.
void IconObject::OnMouseClick(ScreenEvent& event, EventQueue& queue)
{
    TriggeredObject::OnMouseClick(event, queue);
    if (fHolderLink == nullptr) return;
    SetHighlight(0);
    ShowIconRolloverText(*this, 0);
    const auto* const pointer = dynamic_cast<const PointerEvent*>(&event);
    // An event that carries no pointer position starts the carried item at the default point.
    queue.PostAttach(new CarriedItem(this, pointer != nullptr ? pointer->GetPoint() : Point()));
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    RuntimeObject* const conversation = table != nullptr ? table->FirstOfKind7() : nullptr;
    // A kind 7 object that is up is hidden during the carry. IdeaIconObject::OnHeldDrop can bring
    // it back.
    if (conversation != nullptr && conversation->GetState() != 0) queue.PostShowState(0, conversation);
}

// While a kind 11 object is live the whole roll is dropped, including the base handling and the
// container's roll. An event that is not a RollEvent counts as leaving for the highlight but is
// not passed to the container.
void IconObject::OnRoll(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table != nullptr && table->FirstOfKind11() != nullptr) return;
    TriggeredObject::OnRoll(event, queue);
    const auto* const roll = dynamic_cast<const RollEvent*>(&event);
    const bool enter = roll != nullptr && roll->GetEnterFlag() != 0;
    SetHighlight(enter ? 1 : 0);
    ShowIconRolloverText(*this, enter ? 1 : 0);
    RuntimeObject* const container = GetContainer();
    if (container == nullptr || roll == nullptr) return;
    if (enter) {
        // The container is told of an entry only when the pointer is no longer inside the icon's
        // hit rectangle.
        if (!fHitRect.Contains(roll->GetPoint())) {
            queue.PostRoll(container, roll->PreviousPoint(), roll->GetPoint(), 1);
        }
        return;
    }
    const std::optional<Rect> area = container->HitArea();
    // With a container area from y 12 to 80, leaving with a previous point at y 50 posts nothing,
    // while one at y 90 posts a roll out. A container without an area gets the roll out in either
    // case.
    if (!area.has_value() || !area->Contains(roll->PreviousPoint())) {
        queue.PostRoll(container, roll->PreviousPoint(), roll->GetPoint(), 0);
    }
}

RuntimeObject* IconObject::Show(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::Show(event, queue);
    ContentIcon* const icon = IconDefinition();
    if (icon == nullptr) return this;
    const ObjectRef<KVAssetRefList> lists[] = {icon->GetFirstAssetRefList(), icon->GetSecondAssetRefList(),
                                               icon->GetThirdAssetRefList()};
    for (int32_t index = 0; index < 3; ++index) {
        ClipObject* const media = PlayFirstEnabledAsset(lists[index].Get(), queue, nullptr);
        ClipObject*& link = *LinkAt(index);
        // The fetched media comes with a count of its own. When it is the media already linked,
        // that extra count goes back (1, then 2, then 1 again) and the play bit stays, so
        // FillGroup does not ask it to play twice.
        if (media == link && media != nullptr) {
            media->Release();
            continue;
        }
        if (link != nullptr) {
            // The old media is stopped only if this icon asked it to play, and before the release,
            // after which the pointer must not be used. The cleared bit lets FillGroup make a
            // request to the new media.
            if ((fPlayRequests & (1u << index)) != 0) link->Stop(event, queue);
            link->Release();
        }
        fPlayRequests &= ~(1u << index);
        link = media;
    }
    return this;
}

void IconObject::Hide(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::Hide(event, queue);
    // Emptying the group also lets the next nonzero command fill it again, because OnCommand
    // returns early while it holds elements.
    fGroup.RemoveAll();
    ReleaseLinks(&event, &queue);
}

ClipObject** IconObject::LinkAt(int32_t index)
{
    ClipObject** const links[] = {&fNormalLink, &fHighlightLink, &fLabelLink};
    return links[index];
}

// The event and the queue must be given together or both be null: only the queue is tested, yet
// the event is dereferenced too.
void IconObject::ReleaseLinks(ScreenEvent* event, EventQueue* queue)
{
    for (int32_t index = 0; index < 3; ++index) {
        ClipObject*& link = *LinkAt(index);
        const uint32_t requested = 1u << index;
        if (link != nullptr) {
            if (queue != nullptr) {
                queue->PostDetachAndHide(link);
                if ((fPlayRequests & requested) != 0) link->Stop(*event, *queue);
            }
            link->Release();
            link = nullptr;
        }
        fPlayRequests &= ~requested;
    }
}

void IconObject::OnPointTarget(ScreenEvent& event, EventQueue& queue)
{
    ContentIcon* const icon = IconDefinition();
    if (icon == nullptr) return;
    const ObjectRef<KVCursor> cursor = icon->FindFirstCursor();
    // The definition's cursor id is passed on only when a cursor is found for it; otherwise the id
    // is 0.
    ShowCursorObject(event.Value(), cursor.Get() != nullptr ? icon->fFirstCursorId : 0, queue);
}

void IconObject::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    if (event.Value() == 0) {
        SetHighlight(0);
        ShowIconRolloverText(*this, 0);
        return;
    }
    if (fGroup.Count() > 0) return;
    if (!FillGroup(event, queue)) return;
    // The label's element is built by the play request in FillGroup, so its font can be set only
    // afterwards.
    if (TextElement* const label = LabelText()) label->SetFont(GetLabelFont());
}

bool IconObject::FillGroup(ScreenEvent& event, EventQueue& queue)
{
    // The requests come first because the elements read below exist only once they are made. A
    // fill that fails keeps its bits and leaves the group empty, so a later command tries again
    // without a second Play.
    for (int32_t index = 0; index < 3; ++index) {
        ClipObject* const link = *LinkAt(index);
        if (link == nullptr || (fPlayRequests & (1u << index)) != 0) continue;
        link->Play(event, queue);
        fPlayRequests |= 1u << index;
    }
    DisplayElement* const normal = fNormalLink != nullptr ? fNormalLink->Element() : nullptr;
    switch (PresentationOf(fNormalLink)) {
        case IconPresentation::kMovie:
            normal->SetTime(ScaledTime(1000, 0));
            fGroup.AddElement(normal, 0, Point(0, 0));
            break;
        case IconPresentation::kPicture: fGroup.AddElement(normal, 0, Point(0, 0)); break;
        case IconPresentation::kFrameList: {
            auto* const frames = static_cast<ElementGroup*>(normal);
            frames->ToFirstAlways();
            // Each frame goes into the icon's group with its own duration and position, where a
            // movie or picture is one entry of duration 0 at the origin.
            for (int32_t index = 0; index < frames->Count(); ++index) {
                const ElementEntry* const entry = frames->EntryAt(index);
                fGroup.AddElement(entry->fElement, frames->DurationAt(index), entry->fPosition);
            }
            break;
        }
        case IconPresentation::kNone: return false;
    }
    if (fHighlightLink != nullptr && PresentationOf(fHighlightLink) == IconPresentation::kPicture) {
        fGroup.AddElement(fHighlightLink->Element(), 0, Point(0, 0));
    }
    fGroup.ToIndex(0);
    return true;
}

void IconObject::DisableEnabledEntry()
{
    EnabledTable* const table = CurrentRuntimeContext().fEnabledTable;
    if (table == nullptr || GetDefinition() == nullptr) return;
    if (EnabledEntry* const entry = table->FindEntry(GetClassId(), GetObjectId())) entry->SetEnabled(false);
}

void IconObject::CloseLiveIconsOfKind(EventQueue& queue)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return;
    // GetKind is virtual, so the kind is that of the derived icon. Each object's show-state 0 is
    // posted ahead of its detach.
    for (RuntimeObject* icon : table->Snapshot(GetKind())) {
        queue.PostShowState(0, icon);
        queue.PostDetach(icon);
    }
}

SurfacePeer* IconObject::GetElementLayer()
{
    ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
    return screen != nullptr ? screen->LayerForObject(*this) : nullptr;
}

Font IconObject::GetLabelFont() { return IconLabelFont(9); }

TextElement* IconObject::LabelText()
{
    // The cast passes a null element through, so a label that is not built yet also gives null.
    return fLabelLink != nullptr ? dynamic_cast<TextElement*>(fLabelLink->Element()) : nullptr;
}

Rect IconObject::ItemRect()
{
    // The element owner is the icon's group unless a derived class overrides it, so the size
    // follows what FillGroup put there.
    DisplayElement* const element = GetElementOwner();
    return element != nullptr ? element->GetBounds() : Rect();
}
