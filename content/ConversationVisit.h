#pragma once

#include <cstdint>

#include "collections/List.h"
#include "collections/OrderedList.h"

// One conversation the player has had, and how often. Only the id is kept
// with a saved game; the count lives in memory.
class ConversationVisit {
public:
    ConversationVisit() = default;
    ConversationVisit(int32_t conversationId, uint32_t visits) : fConversationId(conversationId), fVisits(visits) {}
    ConversationVisit(const ConversationVisit& other) = default;
    ConversationVisit& operator=(const ConversationVisit& other) = default;
    virtual ~ConversationVisit() = default;

    int32_t GetConversationId() const { return fConversationId; }
    void SetConversationId(int32_t id) { fConversationId = id; }
    uint32_t GetVisits() const { return fVisits; }
    void SetVisits(uint32_t visits) { fVisits = visits; }

    int32_t fConversationId = 0;
    uint32_t fVisits = 0;
};

// Visits owned by the list, kept ascending by conversation id. Entries are
// equal when their ids are, whatever their counts; ids order unsigned.
class ConversationVisitList : public OrderedList<List<ConversationVisit>> {
public:
    // Its value getters read the entries, not the shared default element.
    ConversationVisitList() { fValueAccess = 1; }
    ~ConversationVisitList() override = default;

    bool ElementsEqual(const ConversationVisit* a, const ConversationVisit* b) const override {
        return a->fConversationId == b->fConversationId;
    }
    bool ElementGreater(const ConversationVisit* a, const ConversationVisit* b) const override {
        return static_cast<uint32_t>(a->fConversationId) > static_cast<uint32_t>(b->fConversationId);
    }
};
