// The hand-over from timer threads to the main thread, with real threads:
// nothing stored is lost or taken twice, each thread's values come out in the
// order it stored them, and a removal on the main thread races no store. And
// the handles that name main-thread objects across a timer's user value.

#include "collections/HandOver.h"
#include "collections/HandleTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace KESTRO_UNITY_ID {

struct Entry {
    int32_t fThread;
    int32_t fSequence;
};

TEST(HandOverTest, ValuesFromManyThreadsArriveOnceAndInEachThreadsOrder)
{
    constexpr int32_t kThreads = 4;
    constexpr int32_t kPerThread = 20000;
    HandOver<Entry> handOver;
    std::atomic<int32_t> running{kThreads};
    std::vector<std::thread> threads;
    for (int32_t thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&handOver, &running, thread] {
            for (int32_t sequence = 0; sequence < kPerThread; ++sequence) handOver.Store({thread, sequence});
            running.fetch_sub(1);
        });
    }
    // The main thread takes while the others store, and takes back every
    // value of thread 0 whose sequence is a multiple of 7 as it goes.
    std::vector<int32_t> next(kThreads, 0);
    int32_t removed = 0;
    int32_t sevensTaken = 0;
    auto check = [&](const std::vector<Entry>& taken) {
        for (const Entry& entry : taken) {
            if (entry.fThread == 0 && entry.fSequence % 7 == 0) ++sevensTaken;
            int32_t& expected = next[static_cast<size_t>(entry.fThread)];
            while (entry.fThread == 0 && expected % 7 == 0 && expected < entry.fSequence) ++expected;
            ASSERT_EQ(entry.fSequence, expected) << "thread " << entry.fThread;
            ++expected;
        }
    };
    bool done = false;
    while (!done) {
        done = running.load() == 0;
        removed += static_cast<int32_t>(
            handOver.RemoveIf([](const Entry& entry) { return entry.fThread == 0 && entry.fSequence % 7 == 0; }));
        check(handOver.TakeAll());
    }
    for (std::thread& thread : threads) thread.join();
    check(handOver.TakeAll());
    for (int32_t thread = 0; thread < kThreads; ++thread) {
        int32_t& last = next[static_cast<size_t>(thread)];
        if (thread == 0 && last < kPerThread && last % 7 == 0) ++last;
        EXPECT_EQ(last, kPerThread) << "thread " << thread;
    }
    // Each multiple of 7 was either taken back or handed over, never both.
    EXPECT_EQ(removed + sevensTaken, (kPerThread + 6) / 7);
    EXPECT_EQ(handOver.Count(), 0u);
}

TEST(HandOverTest, ARemovalTakesEveryMatchAndKeepsTheOrderOfTheRest)
{
    HandOver<int32_t> handOver;
    for (const int32_t id : {5, 9, 5, 2}) handOver.Store(id);
    EXPECT_EQ(handOver.RemoveIf([](int32_t id) { return id == 5; }), 2u);
    handOver.Store(5);
    EXPECT_EQ(handOver.TakeAll(), (std::vector<int32_t>{9, 2, 5}));
    EXPECT_TRUE(handOver.TakeAll().empty());
}

TEST(HandleTableTest, AHandleOutlivesItsObjectWithoutReachingTheNextInItsSlot)
{
    int first = 1;
    int second = 2;
    HandleTable<int> handles;
    const int32_t old = handles.Add(&first);
    ASSERT_GT(old, 0);
    EXPECT_EQ(handles.Resolve(old), &first);

    handles.Remove(old);
    const int32_t reused = handles.Add(&second);
    EXPECT_NE(reused, old);
    EXPECT_EQ(handles.Resolve(old), nullptr);
    EXPECT_EQ(handles.Resolve(reused), &second);

    handles.Remove(old);
    EXPECT_EQ(handles.Resolve(reused), &second);
    for (const int32_t bad : {0, -1, reused + 1, INT32_MIN}) EXPECT_EQ(handles.Resolve(bad), nullptr) << bad;
}

TEST(HandleTableTest, RemovingEveryObjectLeavesNoOldHandleToReachANewOne)
{
    int objects[3] = {1, 2, 3};
    HandleTable<int> handles;
    const int32_t first = handles.Add(&objects[0]);
    const int32_t second = handles.Add(&objects[1]);
    handles.RemoveAll();
    EXPECT_EQ(handles.Resolve(first), nullptr);
    EXPECT_EQ(handles.Resolve(second), nullptr);
    const int32_t next = handles.Add(&objects[2]);
    EXPECT_NE(next, first);
    EXPECT_EQ(handles.Resolve(first), nullptr);
    EXPECT_EQ(handles.Resolve(next), &objects[2]);
}

}  // namespace
