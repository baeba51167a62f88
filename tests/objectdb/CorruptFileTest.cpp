// Damaged database files: opening and reading them fails with a code,
// never crashes, never reads outside what it was given, and changes nothing.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/check/DatabaseCheck.h"
#include "objectdb/file/MemoryFile.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/store/ObjectStore.h"
#include "tests/objectdb/GoldenFiles.h"
#include "tests/objectdb/RegistrySnapshot.h"
#include "tests/objectdb/RoundTripSupport.h"
#include "tests/objectdb/StreamTestSupport.h"

namespace KESTRO_UNITY_ID {

using golden::Image;
using namespace golden::small;

struct Damage {
    const char* name;
    std::function<void(Image&)> change;
    int32_t code;
};

// A file that ends inside a record fails as a short read does.
constexpr int32_t kHandleEof = 38;
constexpr int32_t kBad = CNeoFailure::kBadData;

class CorruptFileTest : public testing::TestWithParam<Damage> {
protected:
    void SetUp() override { roundtrip::RegisterItems(); }

    RegistrySnapshot fRegistry;
    NeoApp fApp;
    MemoryFileSystem fFiles;
    DatabaseFilesScope fFilesScope{&fFiles};
};

// Opens the file, reads everything in it that the class index leads to and
// adds one object; answers the failure code (0 when all went through).
int32_t OpenAndRead(const char* path, uint32_t access) {
    CNeoObjectStore* store = CNeoObjectStore::NewDatabase();
    int32_t code = 0;
    store->SetFileName(path);
    int32_t failure = CNeoFailure::Try([&] {
        code = store->Open(access, false);
        if (code != 0) return;
        for (int32_t id = 1; id <= 4; ++id) {
            CNeoPersist* object = FindObjectById(kItemClass, id, store);
            if (object != nullptr) object->ReleaseRef();
        }
        (void)store->CountObjects(1, 1);
        (void)store->CountObjects(kItemClass, 0);
        // A new record takes its space from the free list. Nothing is
        // committed, so the file must stay as it was.
        ObjectRef<CNeoPersist> item(new roundtrip::Item(kItemClass, 1), kAdoptRef);
        store->AddObject(item.Get(), 0, 0);
    });
    if (code == 0 && failure != 0) code = CNeoFailure::LastCode();
    CNeoFailure::Try([&] { store->Close(false); });
    delete store;
    return code;
}

TEST_P(CorruptFileTest, FailsWithACodeAndLeavesTheFileAlone) {
    Image image = golden::SmallDatabase();
    GetParam().change(image);
    // The check sees the damage too.
    EXPECT_FALSE(DatabaseCheck::CheckBytes(image.fBytes).empty());

    std::shared_ptr<MemoryFileData> data = fFiles.Add("C:\\bad.db", image.fBytes);
    EXPECT_EQ(OpenAndRead("C:\\bad.db", roundtrip::kReadWrite), GetParam().code);
    EXPECT_EQ(data->fBytes, image.fBytes);
    EXPECT_EQ(OpenAndRead("C:\\bad.db", roundtrip::kReadOnly), GetParam().code);
}

const Damage kDamages[] = {
    {"Length255", [](Image& i) { i.fBytes.resize(255); }, kBad},
    {"HeaderLength40", [](Image& i) { i.U16(30, 40); }, kBad},
    {"IDIndexCount33", [](Image& i) { i.U16(kIDIndex + 6, 33); }, kBad},
    {"ClassIndexCount17", [](Image& i) { i.U16(kClassIndex + 6, 17); }, kBad},
    {"IndexCount7", [](Image& i) { i.U8(kEntry60 + 10, 7); }, kBad},
    {"SubclassCount9", [](Image& i) { i.U16(kSubclassList + 6, 9); }, kBad},
    {"FreeListCount33", [](Image& i) { i.U16(kFreeList + 6, 33); }, kBad},
    {"IDIndexCutOff", [](Image& i) { i.fBytes.resize(kIDIndex + 104); }, kHandleEof},
};

INSTANTIATE_TEST_SUITE_P(Files, CorruptFileTest, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) { return info.param.name; });

// Any single damaged byte in the structures either reads or fails with a
// code; the sanitizers watch that nothing is read out of bounds.
TEST(CorruptFileSweepTest, EveryFlippedByteFailsCleanlyOrReads) {
    RegistrySnapshot registry;
    roundtrip::RegisterItems();
    NeoApp app;
    MemoryFileSystem files;
    DatabaseFilesScope scope(&files);
    const Image image = golden::SmallDatabase();
    const size_t starts[] = {0, 24, kClassIndex, kEntry1, kEntry60, kSubclassList, kIDIndex, kFreeList};
    for (size_t start : starts) {
        for (size_t at = start; at < start + 44; ++at) {
            std::vector<uint8_t> bytes = image.fBytes;
            bytes[at] ^= 0xFF;
            files.Add("C:\\flip.db", bytes);
            int32_t code = OpenAndRead("C:\\flip.db", roundtrip::kReadOnly);
            // A damaged count must be refused, not turned into a huge allocation.
            EXPECT_NE(code, CNeoFailure::kMemoryExhausted) << "byte " << at;
        }
    }
}

}  // namespace
