// Copying assets: the name text travels into a KVName of the target's own,
// and the locale marks 8-15 of an assignment add to the target's.
#include <cstdint>

#include <gtest/gtest.h>

#include "content/KVAssetRef.h"
#include "tests/content/WorldTestSupport.h"

namespace {

class KVAssetRefCopyTest : public WorldFixture {};

TEST_F(KVAssetRefCopyTest, CopyGetsItsOwnNameAndTheSourceMarks)
{
    ObjectRef<KVAssetRef> source = Add(new KVAssetRef());
    source->SetName("Gull");
    source->SetSecondName("second");
    source->SetFile("C:\\gull.mov");
    source->SetExtraLocale(2, true);
    source->SetLocale(1, true);
    source->SetCategoryNumber(4);

    // The copy shares the text but not the KVName, so renaming one can't rename the other. The
    // second name isn't carried over.
    KVAssetRef copy(*source.Get());
    EXPECT_NE(copy.GetNameId(), 0u);
    EXPECT_NE(copy.GetNameId(), source->GetNameId());
    EXPECT_STREQ(copy.GetName().Text(), "Gull");
    EXPECT_STREQ(copy.GetSecondName().Text(), "");
    // The top byte of this word holds locale marks and the rest the name id, so the mask compares
    // the marks alone.
    EXPECT_EQ(copy.fNameAndLocales & 0xFF000000u, source->fNameAndLocales & 0xFF000000u);
    EXPECT_TRUE(copy.Equals(*source.Get()));
    EXPECT_STREQ(copy.GetFileName().Text(), "C:\\gull.mov");
}

TEST_F(KVAssetRefCopyTest, AssignmentReusesTheTargetNameAndAddsMarks)
{
    ObjectRef<KVAssetRef> source = Add(new KVAssetRef());
    ObjectRef<KVAssetRef> target = Add(new KVAssetRef());
    source->SetName("Gull");
    source->SetExtraLocale(1, true);
    target->SetName("Old");
    target->SetExtraLocale(3, true);
    // Kept to show that assignment writes the new text into the KVName the target already has.
    const uint32_t targetName = target->GetNameId();

    *target.Get() = *source.Get();
    EXPECT_EQ(target->GetNameId(), targetName);
    EXPECT_STREQ(target->GetName().Text(), "Gull");
    EXPECT_TRUE(target->HasExtraLocale(1));
    EXPECT_TRUE(target->HasExtraLocale(3));
    // Equal even though the target has mark 3 and the source has not: these marks don't count in
    // the comparison, while flag 7 below does.
    EXPECT_TRUE(target->Equals(*source.Get()));

    target->SetFlag7(true);
    EXPECT_TRUE(target->NotEquals(*source.Get()));
}

}  // namespace
