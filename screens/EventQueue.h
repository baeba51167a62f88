#pragma once

// The application's queue of interface events and action runners, and the
// posting operations that producers use.
// (1) While the queue is walked (it has a current entry), a post goes right
//     behind the current entry and becomes current itself, so the events
//     posted while one event is handled follow it in posting order, before
//     every event that was queued behind it. Otherwise a post appends.
// (2) The queue owns its events: each is deleted by whoever takes it out,
//     and those still queued when the queue goes are deleted with it.

#include <cstdint>

#include "collections/WordArray.h"
#include "core/Rect.h"
#include "screens/ScreenEvent.h"

class EventQueue : public WordArray {
public:
    EventQueue() = default;
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;
    ~EventQueue() override;

    // By the posting rule (1).
    void Post(ScreenEvent* event);
    // At the tail, whatever the cursor.
    void Append(ScreenEvent* event);
    ScreenEvent* EventAt(int32_t index) { return Unpack(RefAtIndex(index)); }
    ScreenEvent* CurrentEvent() { return Unpack(CurrentRef()); }
    // Marks every queued event addressed to the object as handled.
    void VoidEventsFor(const RuntimeObject* object);
    // Deletes every queued event.
    void DeleteAll();
    // Moves every entry of other, first to last, to this queue's tail.
    void TakeAll(EventQueue& other);

    void PostAttach(RuntimeObject* object) { Post(new ActivationEvent(object)); }
    void PostDetach(RuntimeObject* object) { Post(new DeactivationEvent(object)); }
    void PostShow(RuntimeObject* object) { Post(new ShowEvent(object)); }
    void PostHide(RuntimeObject* object) { Post(new HideEvent(object)); }
    // A deactivation, then a hide; nothing for no object.
    void PostDetachAndHide(RuntimeObject* object);
    void PostShowState(int32_t value, RuntimeObject* object) { Post(new CommandEvent(value, object)); }
    void PostPause(int32_t value, RuntimeObject* object) { Post(new SuspendEvent(value, object)); }
    void PostPointerUpdate(int32_t value, const Point& point, RuntimeObject* object)
    {
        Post(new PointTargetEvent(value, point, object));
    }
    void PostMouseDown(const Point& point, RuntimeObject* object) { Post(new MouseDownEvent(object, point)); }
    void PostMouseUp(const Point& point, RuntimeObject* object) { Post(new MouseUpEvent(object, point)); }
    void PostMouseMove(const Point& point, const Point& previous, RuntimeObject* object)
    {
        Post(new MouseMoveEvent(object, point, previous));
    }
    void PostDoubleClick(const Point& point, RuntimeObject* object) { Post(new DoubleClickEvent(object, point)); }
    void PostDrag(const Point& point, const Point& previous) { Post(new DragEvent(point, previous)); }
    void PostDrop(RuntimeObject* source, RuntimeObject* object, const Point& point)
    {
        Post(new DropEvent(source, object, point));
    }
    void PostRoll(RuntimeObject* object, const Point& previous, const Point& point, int32_t enter)
    {
        Post(new RollEvent(object, previous, point, enter));
    }
    void PostKey(int32_t character, int32_t key) { Post(new KeyPressEvent(character, key)); }
    void PostKeyCommand(int32_t value, RuntimeObject* object) { Post(new KeyPressAltEvent(value, object)); }
    void PostElementEvent(int32_t hide, RuntimeObject* object, DisplayElement* element)
    {
        Post(new ElementEvent(hide, object, element));
    }
    void PostEventKind23(int32_t first, RuntimeObject* object, int32_t second)
    {
        Post(new Hook23Event(first, object, second));
    }

private:
    static ScreenEvent* Unpack(const StoredWord* word)
    {
        return word != nullptr ? reinterpret_cast<ScreenEvent*>(*word) : nullptr;
    }
};

// Cuts the queue's storage back to room for 100 entries when it holds room
// for more than 200 and fewer than 100 are queued, keeping the queued entries
// and the cursor.
void TrimEventQueue(EventQueue& queue);
