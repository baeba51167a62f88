#pragma once

// The mail header list of the organiser's and the data terminal's mail
// screens (eight rows from a scroll position, with read marks), the
// delivery of pending mail, and the reading view of one mail. The list,
// its scroll position and its row tables belong to the address view's
// module, whose build empties and chooses them.
// (1) A mail's header lines come from its text alone: every split starts from
//     empty lines, so no header carries another mail's lines.
// (2) Mail 63611 is never listed: a build takes it out of the received list.
// (3) Rows outside the list are ignored; IdAtRow answers 0 for them.
// (4) A missing game state or list record makes an operation do nothing; a
//     missing read list alone leaves every header unread.

#include <cstdint>
#include <vector>

#include "core/String.h"

class EventQueue;

struct EmailHeader {
    SafeString fLine1;
    SafeString fLine2;
    int32_t fId = 0;
    int32_t fRead = 0;
};

using AddressIndexList = std::vector<EmailHeader>;

class EmailHeaders {
public:
    static constexpr uint32_t kRowsPerPage = 8;
    static constexpr int32_t kHiddenMail = 63611;
    // Scroll commands; any other only redraws.
    static constexpr int32_t kUpOne = 0;
    static constexpr int32_t kDownOne = 1;
    static constexpr int32_t kUpPage = 10;
    static constexpr int32_t kDownPage = 11;
    static constexpr uint32_t kPageStep = 7;

    // Empties the list, puts the scroll position at 0 and chooses the row
    // tables: the organiser's or the data terminal's.
    static void Reset(bool organiser);
    // Empties the list; tables and scroll position stay.
    static void Clear();

    static void Build();
    static void Show(EventQueue& queue);
    static void Scroll(int32_t command, EventQueue& queue);
    // Rebuilds and shows the page where the mail can be reached; mail 0 shows
    // the last page.
    static void ShowAt(int32_t mailId, EventQueue& queue);
    static int32_t IdAtRow(int32_t row);
    static void MarkReadAtRow(int32_t row);

    // What the list holds, for its callers' checks.
    static const AddressIndexList& Headers();
    static uint32_t ScrollPosition();
    static void SetScrollPosition(uint32_t position);
};

// Adds every pending mail that has not arrived to the received mail, then
// takes the pending ids out from the first until one names no asset.
void DeliverPendingMail();

class EmailView {
public:
    // The item that shows the three attachment mails on the organiser.
    static constexpr int32_t kOrganiserMailItem = 54950;

    // Shows the mail over the item (or, for a mail with attachment buttons,
    // in its fixed item after switching the buttons) and makes it the object
    // the data terminal forwards.
    static void ShowMessage(int32_t itemId, int32_t mailId, EventQueue& queue);
};

// The index of the first occurrence of pattern in text; -1 when there is
// none, or either has no text, or the pattern is empty.
int32_t FindText(const String& text, const String& pattern);
// As FindText from start (-2 meaning 0); -1 too when start is not below the
// text's length.
int32_t FindTextFrom(const String& text, const String& pattern, int32_t start);
// The mail's second and third lines (each with its newline) and what follows
// them; every output starts empty and stays empty when its part is missing.
void SplitMailText(int32_t mailId, SafeString& line1, SafeString& line2, SafeString& rest);
