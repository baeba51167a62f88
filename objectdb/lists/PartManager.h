#pragma once

#include <cstdint>

#include "objectdb/classes/PartRef.h"
#include "objectdb/objects/Persist.h"

class CNeoFormat;
class CNeoStream;

// The plain persistent owner of one list: a separately stored ID list (class
// 11) reached through the part reference embedded after the persistent
// record. Every persistence step is the base's and the part's. Class 10,
// "CNeoPartMgr".
class CNeoPartMgr : public CNeoPersist {
public:
    static constexpr int32_t kClassId = 10;
    static constexpr uint32_t kPartAttribute = NeoCode("part");

    CNeoPartMgr();
    ~CNeoPartMgr() override = default;

    int32_t ClassId() const override { return kClassId; }
    int32_t StoredLength(const CNeoFormat* format) override;
    // "part" answers the embedded part reference (value receives its address).
    bool GetAttribute(uint32_t tag, uint32_t type, void* value) override;
    bool Commit(CNeoStream* stream, bool force, bool compact, bool descend) override;
    void Read(CNeoStream* stream, uint32_t tag) override;
    void Write(CNeoStream* stream, uint32_t tag) override;
    int32_t Apply(CNeoApplyFunction function, uintptr_t a, uintptr_t b, void* data) override;
    bool ReplaceChild(CNeoPersist* old, CNeoPersist* replacement) override;
    void AddToFile() override;
    void RemoveFromFile() override;
    bool Revert() override;
    void SetID(int32_t id) override;
    void CopyFrom(CNeoPersist* other) override;
    uint32_t Resize(const CNeoFormat* oldFormat, const CNeoFormat* newFormat) override;
    bool CanPurge(int32_t amount) override;
    bool Purge(int32_t& amount) override;

    CNeoPartRef fPart;
};

// Registers class 10 (done at start-up; a test that empties the registry puts
// it back this way).
void RegisterPartManagerClass();
