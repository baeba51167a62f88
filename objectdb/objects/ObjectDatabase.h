#pragma once

#include <cstdint>

#include "objectdb/file/ContainerStream.h"

class CNeoCursor;
class CNeoFormat;
class CNeoIndexNode;
class CNeoObjectStore;
class CNeoPersist;
class DatabaseSelect;
class LoadedObjects;
class CNeoMetaClass;
class StreamDatabase;
class StreamLocation;

// A visitor of index entries, called with (leaf, position, argument, data); a
// non-null answer ends the walk and is its answer.
using CNeoFindVisitor = CNeoPersist* (*)(CNeoIndexNode* leaf, int16_t position, int32_t argument, void* data);
// A visitor of an object walk (the same type as IndexNode.h's).
using CNeoEntryVisitor = CNeoPersist* (*)(CNeoIndexNode* leaf, int16_t index, uintptr_t zero, void* data);

// The database as persistent objects and index trees see it: what they ask of
// the database that holds them. It is declared below the store so that those
// layers build without it; CNeoObjectStore implements it (ObjectStore.h says
// what each operation does).
class ObjectDatabase {
public:
    static constexpr uint32_t kCurrentFormatVersion = 0x501;

    // --- Objects and classes.
    virtual void AddObject(CNeoPersist* object, int32_t ignored, int32_t flags) = 0;
    virtual void RemoveObject(CNeoPersist* object, int32_t flags) = 0;
    virtual CNeoPersist* FindObject(int32_t classId, DatabaseSelect* key, bool deep, CNeoFindVisitor visitor,
                                    void* data, int16_t argument) = 0;
    virtual int32_t NewIDs(int32_t count) = 0;
    virtual CNeoCursor* NewClassIterator(int32_t classId, DatabaseSelect* select, bool deep, int16_t direction,
                                         int32_t spare) = 0;
    virtual int16_t FindSlotByKeyTag(int32_t classId, uint32_t keyTag) = 0;
    virtual void AdjustChangedCount(int32_t delta) = 0;
    virtual int32_t VersionMode() const = 0;

    // --- The file and its space.
    virtual CNeoContainerStream* GetStream() const = 0;
    virtual const CNeoFormat* GetWriteFormat() = 0;
    virtual const CNeoFormat* GetReadFormat() = 0;
    virtual uint32_t LogicalLength() const = 0;
    virtual void SetLength(int32_t length) = 0;
    virtual void Flush(bool toDisk) = 0;
    virtual uint32_t AllocateSpace(int32_t length) = 0;
    virtual uint32_t FindSpace(int32_t length, uint32_t limit, bool exact) = 0;
    virtual void FreeSpace(uint32_t mark, int32_t length) = 0;
    virtual void AdjustPendingFrees(int16_t delta) = 0;
    virtual bool DefersRequest(int32_t kind) = 0;

    // --- The roots of the free list and the class index.
    virtual CNeoIndexNode* FreeListRoot() = 0;
    virtual void SetFreeListRoot(CNeoIndexNode* node) = 0;
    virtual CNeoIndexNode* ClassIndexRoot(bool create) = 0;
    virtual void SetClassIndexRoot(CNeoIndexNode* node, bool force) = 0;

    // --- A commit's records, written in file order once its walk ends: the
    // object whose Commit the walk is in, and the record it leaves for later
    // (false: write it now).
    virtual CNeoPersist** DeferCandidateSlot() = 0;
    virtual bool DeferRecord(CNeoPersist* object, CNeoStream* stream) = 0;

    // --- The loaded objects that may leave memory, least recently used first.
    virtual LoadedObjects& LoadedObjectList() = 0;

    // --- What the class index, part references, queries and locations ask of
    // the database: its classes, its file's location and its lifetime.
    virtual bool EnterClass(CNeoMetaClass* metaclass) = 0;
    virtual CNeoPersist* ScanObjects(int32_t classId, CNeoEntryVisitor visitor, void* data) = 0;
    virtual StreamLocation* GetLocation() = 0;
    virtual void SetLocation(StreamLocation* location) = 0;
    virtual bool LocationExists() = 0;
    virtual bool IsOpen() = 0;
    virtual int16_t Open(uint32_t access, bool create) = 0;
    virtual uint32_t DatabaseID() const = 0;
    virtual void Retain() = 0;
    virtual void Release(uint16_t flags) = 0;
    // The object a purge under a commit must leave alone (an index being built).
    virtual CNeoPersist** CommitHookSlot() = 0;
    // The purge mode (1: write back while converting).
    virtual int16_t* ModeSlot() = 0;
    virtual StreamDatabase* AsStreamDatabase() = 0;

    // The store itself, for the layers above that know it.
    virtual CNeoObjectStore* AsStore() = 0;

protected:
    ~ObjectDatabase() = default;
};
