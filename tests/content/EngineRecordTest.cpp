// Every engine class, through its record description: filled, stored under
// each layout a file of the game may have, read back and compared field by
// field.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/EngineClasses.h"
#include "content/KVAction.h"
#include "core/ObjectRef.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/indexes/IDKey.h"
#include "objectdb/lists/RecordFields.h"
#include "objectdb/store/ObjectStore.h"
#include "tests/objectdb/OldLayoutApp.h"
#include "tests/objectdb/StoreTestSupport.h"

namespace KESTRO_UNITY_ID {

// What Show gave, one line per field, in row order.
class FieldLines : public FieldVisitor {
public:
    void Number(const FieldInfo& field, int64_t value) override { Add(field, std::to_string(value)); }
    // The quotes let an empty text show as "" in a failure message.
    void Text(const FieldInfo& field, std::string_view text) override { Add(field, '"' + std::string(text) + '"'); }
    void Numbers(const FieldInfo& field, std::span<const int32_t> numbers) override { Add(field, Join(numbers)); }
    // Brackets set an ID list apart from a number array, so an empty list shows as [].
    void Ids(const FieldInfo& field, std::span<const int32_t> ids) override { Add(field, "[" + Join(ids) + "]"); }
    void Bytes(const FieldInfo& field, std::span<const uint8_t> bytes) override {
        std::string text;
        // The byte is promoted to int, so it is written as a number and not as a character: 65
        // gives "65 ", not "A ".
        for (uint8_t byte : bytes) text += std::to_string(byte) + " ";
        Add(field, text);
    }

    std::vector<std::string> fLines;

private:
    void Add(const FieldInfo& field, const std::string& value) {
        fLines.push_back(std::string(field.fName) + "=" + value);
    }
    // The comma goes in front of each number but the first: 7, 20 and 90 give "7,20,90", and an
    // empty span gives an empty text.
    static std::string Join(std::span<const int32_t> numbers) {
        std::string text;
        for (int32_t n : numbers) text += (text.empty() ? "" : ",") + std::to_string(n);
        return text;
    }
};

// Objects are compared through these lines: the one that was stored, the one read back and a fresh
// one with its defaults.
std::vector<std::string> Show(const RecordShape& shape, CNeoPersist& object) {
    FieldLines lines;
    shape.Show(object, lines);
    return lines.fLines;
}

// The versions that OldLayoutApp writes with. The data version decides which fields are stored: a
// field is left out if its fFromDataVersion is higher.
struct Layout {
    uint32_t fFormatVersion;
    uint32_t fDataVersion;
};

class EngineRecordTest : public StoreFixture {
protected:
    EngineRecordTest() { EXPECT_TRUE(RegisterPersistentClasses()); }

    // Gives every field a value unlike its default; each ID list gets another
    // stored object of the same class.
    static void Fill(CNeoObjectStore& store, const EngineClass& row, CNeoPersist& object) {
        const RecordShape& shape = row.fRecord();
        const std::span<const FieldInfo> fields = shape.Fields();
        for (size_t i = 0; i < fields.size(); ++i) {
            // ListOf answers null for a field that is not an ID list; such a field gets a plain
            // value below.
            if (ObjectRefListBase* list = shape.ListOf(object, i)) {
                // The element joins the store before the list. It is left unfilled, so filling a
                // class that lists its own kind does not recurse.
                ObjectRef<CNeoPersist> element(row.fFactory(), kAdoptRef);
                store.AddObject(element.Get(), 0, 0);
                ASSERT_TRUE(list->AddObject(element.Get()));
                continue;
            }
            FieldValue value;
            // Each row gets its own number, so that two swapped fields would show: row 0 gets 90
            // and row 1 gets 347. Their low bytes differ too, 0x5A and 0x5B, which still tells
            // one-byte fields apart.
            value.fNumber = 0x5A + static_cast<int64_t>(i) * 0x101;
            // Text, numbers and number are all given, and the field's own kind decides which of
            // them SetField uses.
            value.fText = std::string("text of ") + fields[i].fName;
            value.fNumbers = {7, 20, 90, 620, 330};
            shape.SetField(object, i, value);
        }
        // An action's record is read back only at the size its kind gives: a
        // change of place, 16 bytes.
        if (auto* action = dynamic_cast<KVAction*>(&object)) {
            // Fifteen characters and the closing zero make the 16 bytes. This runs after the loop,
            // so it replaces the kind and record set there.
            static constexpr char kPlace[16] = "text of fRecord";
            action->fKind = KVAction::kSetView;
            action->fRecord.SetData(kPlace, sizeof kPlace);
        }
    }

    // Stores a filled object of row's class in a new file written in layout,
    // and checks that its stored length is what it writes; answers its ID and
    // what it showed before it was stored.
    int32_t StoreFilled(const char* path, const EngineClass& row, const Layout& layout,
                        std::vector<std::string>& shown) {
        // Kept because OldLayoutApp stands in as the application within the block below; the
        // pointer is put back once that object is gone.
        NeoAppBase* game = TheNeoApp;
        int32_t id = 0;
        {
            OldLayoutApp app(layout.fFormatVersion, layout.fDataVersion);
            MakeEmptyDatabase(path);
            std::unique_ptr<CNeoObjectStore> store = NewStore(path);
            EXPECT_EQ(store->Open(kGenericRead | kGenericWrite, false), 0);
            CurrentDatabaseScope scope(store.get());
            EXPECT_EQ(CNeoFailure::Try([&] {
                          ObjectRef<CNeoPersist> object(row.fFactory(), kAdoptRef);
                          // The object is added before it is filled, so it already has its ID and
                          // its store when its lists take elements.
                          store->AddObject(object.Get(), 0, 0);
                          Fill(*store, row, *object.Get());
                          // Taken before the commit, so the expected lines can't be influenced by
                          // what storing does.
                          shown = Show(row.fRecord(), *object.Get());
                          id = object->fID;
                          store->Commit(false);
                          ExpectStoredLengthIsWhatItWrites(*store, *object.Get());
                      }),
                      0);
            store->Close(false);
        }
        TheNeoApp = game;
        // The classes are registered again under the restored application, so that the caller can
        // read the file back.
        RegisterStoreClasses();
        EXPECT_TRUE(RegisterPersistentClasses());
        return id;
    }
};

TEST_F(EngineRecordTest, EveryClassReadsBackWhatItStoredInEveryLayout) {
    // The five data versions under format 0x501, then the older format 0x400 with data version 5.
    const Layout layouts[] = {{0x501, 5}, {0x501, 4}, {0x501, 3}, {0x501, 2}, {0x501, 1}, {0x400, 5}};
    for (const EngineClass& row : EngineClassTable()) {
        const RecordShape& shape = row.fRecord();
        for (const Layout& layout : layouts) {
            SCOPED_TRACE(std::string(row.fName) + " format " + std::to_string(layout.fFormatVersion) +
                         " data version " + std::to_string(layout.fDataVersion));
            // Each class and layout gets a file of its own. The versions appear in decimal, so
            // 0x501 with data version 5 ends in "-1281-5.hdb".
            const std::string name = "C:\\" + std::string(row.fName) + "-" + std::to_string(layout.fFormatVersion) +
                                     "-" + std::to_string(layout.fDataVersion) + ".hdb";
            const char* path = name.c_str();
            std::vector<std::string> expected;
            const int32_t id = StoreFilled(path, row, layout, expected);

            // A field this data version does not store keeps its default.
            ObjectRef<CNeoPersist> fresh(row.fFactory(), kAdoptRef);
            // These come from an object that was never stored, so they are what the constructor
            // gives.
            const std::vector<std::string> defaults = Show(shape, *fresh.Get());
            ASSERT_EQ(defaults.size(), expected.size());
            const std::span<const FieldInfo> fields = shape.Fields();
            for (size_t i = 0; i < fields.size() && i < expected.size(); ++i) {
                // For example, a field stored from data version 3 on is missing from a file of
                // version 2, so its default is expected rather than the filled value.
                if (fields[i].fFromDataVersion > layout.fDataVersion) expected[i] = defaults[i];
            }

            // StoreFilled has put the game's application back, so an old layout is read here as
            // the running game would read it.
            std::unique_ptr<CNeoObjectStore> store = NewStore(path);
            ASSERT_EQ(store->Open(kGenericRead, false), 0);
            CurrentDatabaseScope scope(store.get());
            EXPECT_EQ(CNeoFailure::Try([&] {
                          CNeoIDKey key(id);
                          ObjectRef<CNeoPersist> found(
                              store->FindObject(row.fClassId, &key, false, nullptr, nullptr, -1), kAdoptRef);
                          // The assertion leaves only the lambda, so the store is still closed
                          // below.
                          ASSERT_FALSE(found.IsNull());
                          EXPECT_EQ(found->ClassId(), row.fClassId);
                          EXPECT_EQ(Show(shape, *found.Get()), expected);
                      }),
                      0);
            store->Close(false);
        }
    }
}

// Without a format nothing is stored, and without a stream nothing commits.
TEST_F(EngineRecordTest, NoFormatNoLengthAndNoStreamNoCommit) {
    for (const EngineClass& row : EngineClassTable()) {
        SCOPED_TRACE(row.fName);
        // A freshly made object is enough, as neither call has a format or stream to work with.
        ObjectRef<CNeoPersist> object(row.fFactory(), kAdoptRef);
        EXPECT_EQ(object->StoredLength(nullptr), 0);
        EXPECT_FALSE(object->Commit(nullptr, true, false, true));
    }
}

}  // namespace
