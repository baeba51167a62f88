// Opens a database file made of the fuzzer's bytes and walks all of it: the
// header, the class index, every subclass list, every class's ID index and
// objects (read through their classes), and every class again through a
// class iterator, with every reader of an action record and the changes of
// kind, condition and argument count on a copy of each action, and loading
// the arrays of each game state met; then the consistency check reads the
// same bytes. An action read from a file has its kind's record size, but one
// changed in memory need not: the input's last bytes, taken as the kind, the
// size and the record of such an action, go through the same readers.
// Whatever the bytes, this must end without a crash, a leak or undefined
// behaviour: failures of the database are expected and ignored.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/EngineClasses.h"
#include "content/KVAction.h"
#include "content/KVGameState.h"
#include "content/KVTrigger.h"
#include "core/ObjectRef.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/check/DatabaseCheck.h"
#include "objectdb/classes/ClassIterator.h"
#include "objectdb/file/FileStream.h"
#include "objectdb/file/MemoryFile.h"
#include "objectdb/store/ObjectStore.h"
#include "tools/kestro-db-src/DatabaseDump.h"
#include "tools/kestro-db-src/SampleDatabase.h"

namespace {

constexpr const char* kPath = "C:\\FUZZ.HDB";
// A walk never needs more steps than this on inputs of the size fuzzed; it
// bounds the time spent on a class whose count is absurd.
constexpr int kMaxSteps = 100000;

MemoryFileSystem& Files() {
    static MemoryFileSystem files;
    return files;
}

// An action's record may have any size the file gave it, whatever its kind.
void ExerciseAction(KVAction& action) {
    SafeString text;
    action.GetText(text, KVTrigger::kMouseClick);
    action.TestCondition(nullptr);
    action.GetFunctionName();
    action.GetPosition();
    KVAction copy(action);
    const uint8_t count = copy.GetArgumentCount();
    copy.SetHasCondition(!copy.HasCondition());
    copy.SetArgument(count, Operand());
    copy.SetArgumentCount(count + 1u);
    copy.SetFunctionName("Fuzz");
    copy.SetKind(static_cast<uint8_t>(action.GetActionKind() + 1));
    copy.SetPosition(Point(1, 2));
    copy.GetText(text, KVTrigger::kKeyPress);
}

// The saved game's arrays are read only when the runtime asks for them: ask,
// so that their bytes are fuzzed as records too.
void LoadSavedState(CNeoPersist* object) {
    auto* state = dynamic_cast<KVGameState*>(object);
    if (state == nullptr) return;
    CNeoFailure::Try([&] {
        List<TimedEntry> timed;
        List<FlaggedEntry> flagged;
        IdList ids;
        state->LoadPlayingAssets(timed);
        state->LoadTimers(timed);
        state->LoadEvidenceEntries(flagged);
        state->LoadInventoryIds(ids);
        state->LoadEvidenceIds(ids);
    });
}

void WalkWithIterators(CNeoObjectStore& store, const DatabaseSummary& summary) {
    for (const DumpClass& dumped : summary.fClasses) {
        CNeoCursor* cursor = store.NewClassIterator(dumped.fClassId, nullptr, false, 1, 0);
        ClassIteratorHolder holder(cursor);
        if (cursor == nullptr) continue;
        int steps = 0;
        for (CNeoPersist* object = cursor->CurrentObject(); object != nullptr && steps < kMaxSteps;
             object = cursor->NextObject()) {
            ++steps;
            if (auto* action = dynamic_cast<KVAction*>(object)) ExerciseAction(*action);
            LoadSavedState(object);
        }
    }
}

// An action built in memory from the input's end: its last byte is the kind
// byte, the one before it the record's size, and the bytes before those the
// record.
void ExerciseMemoryAction(const uint8_t* data, size_t size) {
    if (size < 2) return;
    const uint8_t kind = data[size - 1];
    const size_t length = std::min<size_t>(data[size - 2], size - 2);
    CNeoFailure::Try([&] {
        ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
        action->fKind = kind;
        action->fRecord.SetData(data + size - 2 - length, static_cast<uint32_t>(length));
        ExerciseAction(*action.Get());
    });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    static NeoApp application;
    // Engine records are fuzzed too; their classes last, as kestro-db does.
    RegisterSampleClasses();
    std::string failure;
    if (!RegisterPersistentClasses(&failure)) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        std::abort();
    }
    SetDatabaseFileSystem(&Files());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ExerciseMemoryAction(data, size);
    std::vector<uint8_t> bytes(data, data + size);
    Files().Add(kPath, bytes);

    CNeoFailure::Try([&] {
        ClosingObjectStore store;
        store.SetFileName(kPath);
        if (store.Open(kGenericRead, false) != 0) return;
        const DatabaseSummary summary = SummarizeDatabase(store, true);
        WalkWithIterators(store, summary);
        store.Close(false);
    });

    MemoryFile file(std::make_shared<MemoryFileData>(std::move(bytes)), false);
    DatabaseCheck check(file);
    check.SetLayout(&SampleRecordLayout);
    check.Run();
    return 0;
}
