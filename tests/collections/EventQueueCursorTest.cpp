// The cursor rules that the application's event queue is built on: a List of event
// pointers, posted to by "insert after the current entry when there is one, else
// append", and walked by the input turn from the front.

#include "collections/List.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace KESTRO_UNITY_ID {

struct TestEvent {
    std::string fName;
    std::vector<TestEvent*> fPosts; // what handling this event posts, in order
};

using Queue = List<TestEvent*>;

void Post(Queue& queue, TestEvent* event)
{
    if (queue.HasCurrent()) {
        queue.InsertAfterCurrent(event);
    } else {
        queue.AddTail(event);
    }
}

std::vector<std::string> Names(Queue& queue)
{
    std::vector<std::string> names;
    for (Position p = queue.FirstPosition(); p != queue.EndPosition(); p = queue.NextPosition(p)) {
        TestEvent* event = *queue.RefAtPosition(p);
        names.push_back(event != nullptr ? event->fName : "null");
    }
    return names;
}

// The input turn: from the front, dispatch the current entry (which posts), put the
// cursor back on it, remove it and start again from the front; at the end the last
// entry is made current so that later posts go to the end.
std::vector<std::string> Drain(Queue& queue)
{
    std::vector<std::string> handled;
    if (queue.IsEmpty()) {
        return handled;
    }
    queue.ToFirst();
    while (queue.HasCurrent()) {
        TestEvent* event = *queue.CurrentRef();
        const Position position = queue.CurrentPosition();
        handled.push_back(event->fName);
        for (TestEvent* posted : event->fPosts) {
            Post(queue, posted);
        }
        queue.SetCurrentPosition(position);
        queue.RemoveCurrentMoveNext();
        const bool more = queue.HasCurrent();
        queue.ToFirst();
        if (!more) {
            break;
        }
    }
    queue.ToLast();
    return handled;
}

TEST(EventQueueCursorTest, PostsWhileAnEntryIsCurrentFollowItInPostingOrder)
{
    TestEvent a{"a", {}}, b{"b", {}}, c{"c", {}}, x{"x", {}}, y{"y", {}}, z{"z", {}};
    Queue queue;
    Post(queue, &a);
    Post(queue, &b);
    Post(queue, &c);
    queue.ToFirst();
    queue.ToNext(); // handling b
    Post(queue, &x);
    Post(queue, &y);
    Post(queue, &z);
    EXPECT_EQ(Names(queue), (std::vector<std::string>{"a", "b", "x", "y", "z", "c"}));
    EXPECT_EQ(*queue.CurrentRef(), &z);
}

TEST(EventQueueCursorTest, PostsWithoutACurrentEntryAppend)
{
    TestEvent a{"a", {}}, b{"b", {}};
    Queue queue;
    Post(queue, &a);
    EXPECT_EQ(*queue.CurrentRef(), &a);
    queue.ToNext(); // walked off the end
    Post(queue, &b);
    EXPECT_EQ(Names(queue), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(*queue.CurrentRef(), &b);
}

TEST(EventQueueCursorTest, EventsPostedWhileHandlingRunBeforeLaterEntries)
{
    TestEvent a11{"a11", {}};
    TestEvent a1{"a1", {&a11}};
    TestEvent a2{"a2", {}};
    TestEvent a{"a", {&a1, &a2}};
    TestEvent b1{"b1", {}};
    TestEvent b{"b", {&b1}};
    TestEvent c{"c", {}};
    Queue queue;
    Post(queue, &a);
    Post(queue, &b);
    Post(queue, &c);
    EXPECT_EQ(Drain(queue), (std::vector<std::string>{"a", "a1", "a11", "a2", "b", "b1", "c"}));
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(EventQueueCursorTest, AfterTheWalkPostsGoToTheEnd)
{
    TestEvent held{"held", {}};
    TestEvent late1{"late1", {}}, late2{"late2", {}};
    Queue queue;
    Post(queue, &held);
    queue.ToLast(); // the walk leaves the last entry current
    Post(queue, &late1);
    Post(queue, &late2);
    EXPECT_EQ(Names(queue), (std::vector<std::string>{"held", "late1", "late2"}));
}

TEST(EventQueueCursorTest, InsertingAfterAMissingCurrentEntryAppendsLikeAPost)
{
    TestEvent a{"a", {}}, b{"b", {}}, c{"c", {}}, d{"d", {}};
    Queue queue;
    queue.AddTail(&a);
    queue.AddTail(&b);
    queue.ToLast();
    queue.ToNext();
    ASSERT_FALSE(queue.HasCurrent());
    EXPECT_TRUE(queue.InsertAfterCurrent(&c));
    EXPECT_TRUE(queue.InsertAfterCurrent(&d)); // c is current now: d follows it
    EXPECT_EQ(Names(queue), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(queue.CurrentIndex(), 3);
}

TEST(EventQueueCursorTest, ANullEntryIsQueuedLikeAnyOther)
{
    TestEvent a{"a", {}}, b{"b", {}};
    Queue queue;
    Post(queue, &a);
    Post(queue, nullptr);
    Post(queue, &b);
    EXPECT_EQ(Names(queue), (std::vector<std::string>{"a", "null", "b"}));
    EXPECT_EQ(queue.Count(), 3u);
}

TEST(EventQueueCursorTest, RemovingTheHandledEntryLeavesTheCursorOnItsFollower)
{
    TestEvent a{"a", {}}, b{"b", {}};
    Queue queue;
    Post(queue, &a);
    Post(queue, &b);
    queue.ToFirst();
    EXPECT_TRUE(queue.RemoveCurrentMoveNext());
    EXPECT_EQ(*queue.CurrentRef(), &b);
    EXPECT_TRUE(queue.RemoveCurrentMoveNext());
    EXPECT_FALSE(queue.HasCurrent());
    EXPECT_TRUE(queue.IsEmpty());
}

} // namespace
