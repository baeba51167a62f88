// The event queue: posting by the cursor and the queue's ownership of events.
#include "screens/EventQueue.h"

EventQueue::~EventQueue() { DeleteAll(); }

void EventQueue::Post(ScreenEvent* event)
{
    // The array stores plain words, so the pointer's bits are the entry; Unpack casts them back.
    const StoredWord word = reinterpret_cast<StoredWord>(event);
    if (HasCurrent()) {
        InsertAfterCurrent(word);
    } else {
        AddTail(word);
    }
}

void EventQueue::Append(ScreenEvent* event) { AddTail(reinterpret_cast<StoredWord>(event)); }

void EventQueue::VoidEventsFor(const RuntimeObject* object)
{
    const int32_t count = static_cast<int32_t>(Count());
    for (int32_t index = 0; index < count; ++index) {
        ScreenEvent* const event = EventAt(index);
        // Entries are marked instead of removed, so the indexes and the count taken before the
        // loop stay valid and the cursor isn't moved.
        if (event != nullptr && event->GetTarget() == object) event->SetHandled(1);
    }
}

void EventQueue::DeleteAll()
{
    while (!IsEmpty()) {
        ScreenEvent* const event = EventAt(0);
        // The entry goes first, so the queue never holds a pointer to a deleted event.
        RemoveAtIndex(0);
        delete event;
    }
}

void EventQueue::TakeAll(EventQueue& other)
{
    while (!other.IsEmpty()) {
        ScreenEvent* const event = other.EventAt(0);
        other.RemoveAtIndex(0);
        // Append is used, not Post, so the order is kept even while this queue is being walked.
        Append(event);
    }
}

void EventQueue::PostDetachAndHide(RuntimeObject* object)
{
    if (object == nullptr) return;
    PostDetach(object);
    PostHide(object);
}

void TrimEventQueue(EventQueue& queue)
{
    constexpr uint32_t kRoom = 100;
    constexpr uint32_t kShrinkAbove = 200;
    // Fewer than 100 entries are sure to fit the new room: with room for 201 and 99 queued the
    // storage shrinks, with 100 queued it doesn't.
    if (queue.Size() > kShrinkAbove && queue.Count() < kRoom) queue.SetCapacity(kRoom);
}
