// A randomized walk over the file layer (a file stream and its pager, with the
// pager's read window and write buffer) against a plain byte array: marks, reads,
// writes (held to be written in file order, or not), read-aheads (keeping what
// a window holds, or not), flushes, syncs, length changes, commits, rollbacks
// and crashes that lose every unsynced write. After every step the stream's
// view of the file, and what its read window holds from the mark on, must be
// the array's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "objectdb/base/FailureFrame.h"
#include "objectdb/file/FileStream.h"
#include "tests/objectdb/CrashFileSystem.h"
#include "tests/objectdb/StreamTestSupport.h"

namespace KESTRO_UNITY_ID {

constexpr const char* kPath = "C:\\MODEL.DB";

class FileLayerModel {
public:
    explicit FileLayerModel(uint32_t seed) : fRandom(seed) {
        MemoryFileSystem start;
        std::vector<uint8_t> bytes(Below(3 * Pager::kPageSize + 700));
        for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(fRandom());
        start.Add(kPath, bytes);
        fModel = fCommitted = bytes;
        Reopen(start);
    }

    ~FileLayerModel() {
        if (fStream != nullptr) CNeoFailure::Try([&] { fStream->RollbackFile(); });
        fStream.reset();
        SetDatabaseFileSystem(fPrevious);
    }

    void Step(int step) {
        const uint32_t kind = Below(100);
        std::string what;
        if (kind < 30) {
            // Anywhere, a step or two from here (over a buffer's or window's
            // edge), or by a boundary of the file's kilobytes.
            const uint32_t size = static_cast<uint32_t>(fModel.size());
            const uint32_t how = Below(5);
            if (how == 0) fMark = Below(size + 64);
            if (how == 1 || how == 2 || how == 3) fMark = std::min(size + 8, std::max<uint32_t>(fMark + Below(5), 2) - 2);
            if (how == 4) fMark = std::min(size + 8, std::max<uint32_t>(Below(size / 1024 + 2) * 1024 + Below(5), 2) - 2);
            Run([&] { fStream->SetMark(fMark); });
            what = "mark " + std::to_string(fMark);
        } else if (kind < 44) {
            const uint32_t count = Size();
            what = "read " + std::to_string(count) + " at " + std::to_string(fMark);
            if (fMark + uint64_t{count} > fModel.size()) return;
            std::vector<uint8_t> read(count);
            Run([&] { fStream->ReadBytes(read.data(), count, kNeoNullTag); });
            ASSERT_TRUE(std::equal(read.begin(), read.end(), fModel.begin() + fMark)) << "step " << step << ": " << what;
            fMark += count;
        } else if (kind < 62) {
            const uint32_t count = Size();
            std::vector<uint8_t> bytes(count);
            for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(fRandom());
            what = "write " + std::to_string(count) + " at " + std::to_string(fMark);
            Run([&] { fStream->WriteBytes(bytes.data(), count, kNeoNullTag); });
            if (fModel.size() < fMark + uint64_t{count}) fModel.resize(fMark + count, 0);
            std::copy(bytes.begin(), bytes.end(), fModel.begin() + fMark);
            fMark += count;
        } else if (kind < 64) {
            // From here to the next commit or rollback, writes are held and
            // written out in file order.
            what = "order writes";
            fStream->OrderWrites();
        } else if (kind < 70) {
            const uint32_t at = Below(static_cast<uint32_t>(fModel.size()) + 16);
            const uint32_t count = Below(2) == 0 ? 0 : Below(IoBuffer::kSize + 100);
            what = "read ahead " + std::to_string(count) + " at " + std::to_string(at);
            Run([&] { fStream->Prefetch(at, count); });
            fMark = at;
        } else if (kind < 76) {
            what = "flush";
            Run([&] { fStream->Flush(false); });
            fMark = fStream->GetMark();
        } else if (kind < 80) {
            what = "sync";
            Run([&] { fStream->Flush(true); });
            fMark = fStream->GetMark();
        } else if (kind < 84) {
            const uint32_t length = Below(static_cast<uint32_t>(fModel.size()) + Pager::kPageSize);
            what = "length " + std::to_string(length);
            Run([&] {
                fStream->Flush(false);
                fStream->SetLength(length, true);
            });
            fModel.resize(length, 0);
            fMark = fStream->GetMark();
        } else if (kind < 91) {
            what = "commit";
            Run([&] { fStream->CommitFile(); });
            fCommitted = fModel;
            fMark = fStream->GetMark();
        } else if (kind < 95) {
            what = "rollback";
            Run([&] { fStream->RollbackFile(); });
            fModel = fCommitted;
        } else {
            what = "crash";
            fStream->DiscardBuffers();
            MemoryFileSystem image = fFiles->CrashImage();
            fStream.reset();
            Reopen(image);
            fModel = fCommitted;
        }
        ASSERT_EQ(fFailures, 0) << "step " << step << ": " << what;
        Compare(step, what);
    }

private:
    uint32_t Below(uint32_t limit) { return limit == 0 ? 0 : static_cast<uint32_t>(fRandom() % limit); }
    // Mostly small transfers, some around the buffer's size.
    uint32_t Size() { return Below(4) == 0 ? 1 + Below(2 * IoBuffer::kSize + 50) : 1 + Below(40); }

    void Run(const std::function<void()>& body) {
        if (CNeoFailure::Try(body) != 0) ++fFailures;
    }

    void Reopen(const MemoryFileSystem& image) {
        const bool first = fFiles == nullptr;
        fFiles = std::make_unique<CrashFileSystem>(image);
        kestro::host::FileSystem* previous = SetDatabaseFileSystem(fFiles.get());
        if (first) fPrevious = previous;
        fStream = std::make_unique<CNeoFileStream>(nullptr);
        auto* location = new TestLocation(kPath);
        fStream->SetLocation(location);
        location->ReleaseLocation();
        Run([&] { fStream->Open(kGenericRead | kGenericWrite); });
        fMark = 0;
    }

    // The pager's bytes with the write buffer's unwritten ones laid over them
    // are the array, the mark is where the array says, and the read window
    // holds the array's bytes from the mark on.
    void Compare(int step, const std::string& what) {
        Pager& pager = fStream->fPager;
        uint64_t length = pager.Length();
        const IoBuffer* buffer = pager.WriteBuffer();
        const uint32_t buffered = buffer != nullptr ? std::max(buffer->fPosition, buffer->fHighWater) : 0;
        if (buffered > 0) length = std::max<uint64_t>(length, buffer->fStartMark + uint64_t{buffered});
        ASSERT_EQ(length, fModel.size()) << "step " << step << ": " << what;
        // Reading the file writes out held writes: they are let pile up for a
        // few steps, so that they come out with gaps between them.
        if (!pager.HoldsWrites() || step % 8 == 0) CompareBytes(step, what, length);
        if (!testing::Test::HasFatalFailure()) CompareMarkAndWindow(step, what);
    }

    void CompareBytes(int step, const std::string& what, uint64_t length) {
        Pager& pager = fStream->fPager;
        const IoBuffer* buffer = pager.WriteBuffer();
        const uint32_t buffered = buffer != nullptr ? std::max(buffer->fPosition, buffer->fHighWater) : 0;
        std::vector<uint8_t> bytes(pager.Length());
        ASSERT_TRUE(pager.Read(0, bytes.data(), bytes.size())) << "step " << step << ": " << what;
        bytes.resize(length, 0);
        if (buffered > 0) std::copy(buffer->fData, buffer->fData + buffered, bytes.begin() + buffer->fStartMark);
        const auto differ = std::mismatch(bytes.begin(), bytes.end(), fModel.begin());
        ASSERT_TRUE(differ.first == bytes.end())
            << "step " << step << ": " << what << ": first difference at " << (differ.first - bytes.begin());
    }

    void CompareMarkAndWindow(int step, const std::string& what) {
        Pager& pager = fStream->fPager;
        ASSERT_EQ(fStream->GetMark(), fMark) << "step " << step << ": " << what;
        // What a window holds from the mark on is what a read would deliver.
        if (const IoBuffer* window = pager.ReadWindow(); window != nullptr && window->fPosition < IoBuffer::kSize) {
            const uint64_t held = std::min<uint64_t>(IoBuffer::kSize - window->fPosition,
                                                     fModel.size() > fMark ? fModel.size() - fMark : 0);
            ASSERT_TRUE(std::equal(window->fData + window->fPosition, window->fData + window->fPosition + held,
                                   fModel.begin() + fMark))
                << "step " << step << ": " << what << ": the window holds other bytes";
        }
    }

    std::mt19937 fRandom;
    std::unique_ptr<CrashFileSystem> fFiles;
    kestro::host::FileSystem* fPrevious = nullptr;
    std::unique_ptr<CNeoFileStream> fStream;
    std::vector<uint8_t> fModel;
    std::vector<uint8_t> fCommitted;
    uint32_t fMark = 0;
    int fFailures = 0;
};

TEST(FileLayerModelTest, EveryStepAgreesWithAByteArray) {
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        FileLayerModel model(seed);
        for (int step = 0; step < 600; ++step) {
            model.Step(step);
            if (testing::Test::HasFatalFailure()) return;
        }
    }
    EXPECT_FALSE(AnyIoBufferInUse());
}

}  // namespace
