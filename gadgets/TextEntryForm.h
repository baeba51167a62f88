#pragma once

// The ING search terminal's form: what the organiser's address view asks of it.

#include <cstdint>
#include <vector>

class EventQueue;

class TextEntryForm {
public:
    // Attaches the shown record's attachments to the mail being written.
    static void AttachRecordAssets(const std::vector<int32_t>& recipientIndexes, EventQueue* queue);
};
