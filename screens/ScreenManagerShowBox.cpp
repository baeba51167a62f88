// The screen manager's conversation box: its two topic lists laid out in the
// list layer, the marker in the mark layer, and the topic under the pointer.
#include "core/LayoutConstants.h"
#include "media/ElementEntry.h"
#include "media/TextListBox.h"
#include "screens/ScreenManager.h"

namespace {

// The dialog graphics the box is drawn with.
enum BoxGraphic : int32_t {
    // These values are passed to DialogGraphic as they stand, so each must match the graphic of
    // that number.
    kNewTopicsBackground = 3, kRaisedTopicsBackground = 4, kScrollTrack = 6, kScrollThumb = 7, kArrowUp = 8,
    kArrowDown = 9, kMarker = 10
};
// The marker's place from the box's origin, and for the language whose
// tab is wider.
const Point kMarkPlace(109, 0);
const Point kWideMarkPlace(120, 0);
constexpr int32_t kWideMarkLanguage = 3;

Point Moved(const Point& point, const Point& by) { return Point(point.x + by.x, point.y + by.y); }

Rect Moved(const Rect& rect, const Point& by)
{
    Rect moved = rect;
    moved.Offset(by);
    return moved;
}

// The topic id of the list's line under the point; 0 without one.
int32_t TopicAt(TextListBox* list, const Point& point)
{
    // The list is null when the group has no current list. Since 0 means no topic, a line whose
    // data is 0 looks the same as a miss.
    if (list == nullptr) return 0;
    uintptr_t item = 0;
    if (list->DataAtPoint(point, &item) < 0) return 0;
    return static_cast<int32_t>(item);
}

}  // namespace

// The shown state is recorded before anything is laid out, so a box without a listed topic, or
// without one of its lists, counts as shown while the layers get nothing. Hiding it later then
// finds an empty list layer and only resets the state and the mark.
void ScreenManager::ShowConversationBox(ConversationBoxParts& box, int32_t show)
{
    if (box.Shown() == show) return;
    box.SetShown(show);
    if (show != 0) {
        if (!box.HasListedTopic()) return;
        TextListBox* const fresh = box.NewTopicsList();
        TextListBox* const raised = box.RaisedTopicsList();
        if (fresh == nullptr || raised == nullptr) return;
        const Point origin = box.BoxOrigin();
        fresh->SetBackground(ElementEntry(box.DialogGraphic(kNewTopicsBackground), origin));
        raised->SetBackground(ElementEntry(box.DialogGraphic(kRaisedTopicsBackground), origin));
        fresh->SetTabRect(Moved(kBoxLeftTab, origin));
        raised->SetTabRect(Moved(kBoxRightTab, origin));
        // Both lists get the same rows area and scroll parts. They do not clash on screen, because
        // the group draws only its current list in full and just the background of the other.
        for (TextListBox* list : {fresh, raised}) {
            list->SetRowsRect(Moved(kBoxArea, origin));
            list->SetScrollBar(box.DialogGraphic(kScrollTrack), Moved(kBoxTextPoint, origin),
                               box.DialogGraphic(kScrollThumb));
            list->SetArrows(box.DialogGraphic(kArrowUp), Moved(kBoxTextPointAbove, origin),
                            box.DialogGraphic(kArrowDown), Moved(kBoxTextPointBelow, origin), nullptr, nullptr);
        }
        // Order matters here: the new topics go in at index 0 and the raised ones at index 1, and
        // Select below and SetCurrentTopic on hiding both work with those indexes.
        fListLayer.AddAt(fresh, ScrollListGroup::kAddTail);
        fListLayer.AddAt(raised, ScrollListGroup::kAddTail);
        // With three new topics index 0 is chosen; with none the box opens on the raised topics at
        // index 1.
        fListLayer.Select(ScrollListGroup::kIndex, box.CountNewTopics() != 0 ? 0 : 1);
        if (fresh->LineCount() == 0) ShowMark(box, 1);
    } else {
        // Read before the lists are removed, since each RemoveAt makes the first remaining list
        // current and the choice would be lost.
        if (TextListBox* const current = fListLayer.CurrentList()) box.SetCurrentTopic(fListLayer.IndexOf(current));
        while (fListLayer.ListCount() != 0) fListLayer.RemoveAt(0);
        ShowMark(box, 0);
    }
    SyncLayer(&fListLayer, kListLayerKey);
}

void ScreenManager::ShowMark(ConversationBoxParts& box, int32_t show)
{
    if (show == 0) {
        fMarkLayer.RemoveAll();
        if (fCompositor.HasLayer(&fMarkLayer)) fCompositor.RemoveLayer(&fMarkLayer);
        return;
    }
    DisplayElement* const marker = box.DialogGraphic(kMarker);
    // A second call with the mark already up must not add the marker again, so content and layer
    // are each checked first.
    if (!fMarkLayer.Contains(marker)) {
        // Without a language hook the language counts as 0, which gives the normal place. For a
        // box at (20, 30) the marker goes to (129, 30), or to (140, 30) for language 3.
        const int32_t language = fHooks.fLanguage ? fHooks.fLanguage() : 0;
        fMarkLayer.Add(marker, Moved(language == kWideMarkLanguage ? kWideMarkPlace : kMarkPlace, box.BoxOrigin()));
    }
    if (!fCompositor.HasLayer(&fMarkLayer)) fCompositor.AddLayer(&fMarkLayer, kMarkLayerKey);
}

int32_t ScreenManager::ItemAt(const Point& point) { return TopicAt(fListLayer.CurrentList(), point); }

int32_t ScreenManager::ItemAtForPress(const Point& point) { return TopicAt(fListLayer.CurrentList(), point); }

int32_t ScreenManager::ItemAtForRelease(const Point& point) { return TopicAt(fListLayer.CurrentList(), point); }
