/*
 * Manages the bytes an object embeds, leaving file space, loading and change tracking to the
 * CNeoBlobData member. New contents, whether copied or handed over, go through AdoptData, which
 * turns every empty case into null with count 0 and settles who frees the block on failure. Blocks
 * come from malloc, so they are released with free and never with delete.
 */
#include "content/EmbeddedBlob.h"

#include <cstdlib>
#include <cstring>

#include "objectdb/base/FailureFrame.h"
#include "objectdb/file/Stream.h"
#include "objectdb/objects/Persist.h"

EmbeddedBlob::EmbeddedBlob() : fBytes(nullptr, false) {}

EmbeddedBlob::EmbeddedBlob(CNeoPersist* owner) : fBytes(owner, false) {}

EmbeddedBlob::EmbeddedBlob(void* bytes, uint32_t count, CNeoPersist* owner) : fBytes(owner, false) {
    AdoptData(bytes, count);
}

EmbeddedBlob::EmbeddedBlob(const EmbeddedBlob& other) : fBytes(nullptr, false) {
    // Installed without an owner, so that no file space is taken for it.
    AdoptData(CopyOf(other), other.GetSize());
    fBytes.fOwner = other.fBytes.fOwner;
}

EmbeddedBlob::~EmbeddedBlob() = default;

EmbeddedBlob& EmbeddedBlob::operator=(const EmbeddedBlob& other) {
    if (&other != this) Assign(other);
    return *this;
}

void EmbeddedBlob::Assign(const EmbeddedBlob& other) {
    // The copy is complete before the old bytes are replaced, so assigning a buffer to itself
    // works here too.
    void* copy = CopyOf(other);
    AdoptData(copy, copy != nullptr ? other.GetSize() : 0);
}

// Zero bytes still ask for one, since malloc(0) may return null, which would be taken for lack of
// memory.
void* EmbeddedBlob::Allocate(uint32_t count) { return CNeoFailure::FailIfNull(std::malloc(count != 0 ? count : 1)); }

void* EmbeddedBlob::CopyOf(const EmbeddedBlob& other) {
    const uint32_t count = other.GetSize();
    if (count == 0) return nullptr;
    // The cast is needed because reading the bytes may first load them into the other buffer.
    const void* source = const_cast<EmbeddedBlob&>(other).GetDataPtr();
    if (source == nullptr) return nullptr;
    void* copy = Allocate(count);
    std::memcpy(copy, source, count);
    return copy;
}

void* EmbeddedBlob::GetDataPtr() { return fBytes.Load(); }

void EmbeddedBlob::AdoptData(void* bytes, uint32_t count) {
    if (bytes == nullptr || count == 0) {
        std::free(bytes);
        bytes = nullptr;
        count = 0;
    }
    // A failure after the block took the bytes leaves them with the block.
    CNeoFailure::Guard([&] { fBytes.SetData(bytes, count); },
                       [&] {
                           // Freed only if the block doesn't hold them; otherwise they would be
                           // freed twice.
                           if (fBytes.Bytes() != bytes) std::free(bytes);
                       });
}

void EmbeddedBlob::SetData(const void* bytes, uint32_t count) {
    if (bytes == nullptr || count == 0) {
        AdoptData(nullptr, 0);
        return;
    }
    void* copy = Allocate(count);
    std::memcpy(copy, bytes, count);
    AdoptData(copy, count);
}

void EmbeddedBlob::Read(CNeoStream* stream, uint32_t tag) {
    if (stream != nullptr) fBytes.Read(stream, tag);
}

void EmbeddedBlob::Write(CNeoStream* stream, uint32_t tag) {
    if (stream != nullptr) fBytes.Write(stream, tag);
}

bool EmbeddedBlob::Commit(CNeoStream* stream, bool force, bool compact) {
    if (stream == nullptr) return false;
    return fBytes.Commit(force, compact);
}

void EmbeddedBlob::AddToFile() { fBytes.AddToFile(); }

void EmbeddedBlob::RemoveFromFile() {
    // Loading has to come before FreeStored, while the bytes can still be read from their file
    // position.
    if (fBytes.Mark() != 0 && fBytes.Bytes() == nullptr) fBytes.Load();
    fBytes.FreeStored();
}

int32_t EmbeddedBlob::StoredLength(const CNeoFormat* format) {
    return format != nullptr ? CNeoBlobData::StoredLength(format) : 0;
}
