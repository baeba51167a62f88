#pragma once

// The notepad: what the organiser's address view asks of it.

#include <cstdint>
#include <vector>

class EventQueue;

class NotePad {
public:
    // Queues, for each recipient index, the day's message at that position as
    // pending mail.
    static void ForwardDayMessages(const std::vector<int32_t>& recipientIndexes, EventQueue* queue);
    // Shows the text that goes with the address entry picked on the page.
    static void ShowSelectionText(int32_t entryAssetId, EventQueue* queue);
};
