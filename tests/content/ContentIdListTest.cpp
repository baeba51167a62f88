// The persistent id lists of the script and world objects find and compare
// their elements by persistent ID: two elements of identical content are
// still two elements.
#include <cstdint>

#include <gtest/gtest.h>

#include "content/KVAction.h"
#include "content/KVHotSpot.h"
#include "content/KVIdeaMap.h"
#include "content/KVStdAction.h"
#include "content/KVTrigger.h"
#include "tests/content/WorldTestSupport.h"

namespace KESTRO_UNITY_ID {

class ContentIdListTest : public WorldFixture {
protected:
    // Runs the same checks for one pair of list and element types. Both elements are
    // default-constructed alike, so only their ids can tell them apart, and a list comparing by
    // content would take the twin for the first.
    template <class List, class Element>
    void ExpectComparedById(const char* name) {
        // Adds the pair's name to a failure message, since all the pairs share these lines.
        SCOPED_TRACE(name);
        ObjectRef<Element> first = Add(new Element());
        ObjectRef<Element> twin = Add(new Element());
        ObjectRef<List> holdsFirst = Add(new List());
        ObjectRef<List> holdsTwin = Add(new List());
        ObjectRef<List> alsoFirst = Add(new List());
        holdsFirst->Items().Add(*first.Get());
        holdsTwin->Items().Add(*twin.Get());
        alsoFirst->Items().Add(*first.Get());
        RefListCursorScope a(&holdsFirst->Items());
        RefListCursorScope b(&holdsTwin->Items());
        RefListCursorScope c(&alsoFirst->Items());

        EXPECT_TRUE(holdsFirst->Items().Contains(*first.Get()));
        EXPECT_FALSE(holdsFirst->Items().Contains(*twin.Get()));
        EXPECT_EQ(holdsFirst->Items().IndexOf(*twin.Get()), -1);
        // Each list has one entry of the same content, yet they differ; the list holding the very
        // same element is equal.
        EXPECT_FALSE(holdsFirst->Items().Equals(holdsTwin->Items()));
        EXPECT_TRUE(holdsFirst->Items().Equals(alsoFirst->Items()));
        // A refused removal must leave the list as it was, so the count is checked afterwards.
        EXPECT_FALSE(holdsFirst->Items().Remove(*twin.Get()));
        EXPECT_EQ(holdsFirst->Items().Count(), 1u);
    }
};

// A further id list type is covered by adding a line with its list and element classes.
TEST_F(ContentIdListTest, ElementsAreTheSameOnlyByTheirId) {
    ExpectComparedById<KVTriggerList, KVTrigger>("triggers");
    ExpectComparedById<KVActionList, KVAction>("actions");
    ExpectComparedById<KVStdActionList, KVStdAction>("standard actions");
    ExpectComparedById<KVHotSpotList, KVHotSpot>("hot spots");
    ExpectComparedById<KVIdeaMapList, KVIdeaMap>("idea maps");
}

}  // namespace
