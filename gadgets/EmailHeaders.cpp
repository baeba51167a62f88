// The mail header list, the delivery of pending mail, the reading view of
// one mail and the text operations that split a mail's text.
#include "gadgets/EmailHeaders.h"

#include <array>
#include <optional>
#include <string_view>

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVGameState.h"
#include "content/KVSavedStateRecords.h"
#include "core/Color.h"
#include "core/Font.h"
#include "gadgets/AddressView.h"
#include "runtime/GameStateHolder.h"
#include "runtime/InterfaceItemOperations.h"
#include "runtime/PendingEmailQueue.h"
#include "runtime/RuntimeContext.h"
#include "runtime/TextEntryServices.h"

namespace {

using RowTable = std::array<int32_t, EmailHeaders::kRowsPerPage>;

// Builds header rows from the texts of the received mail and draws them a page at a time from one
// static list, which also holds the scroll position and the chosen row tables. Reset has to choose
// the tables before Show draws anything. Build or ShowAt then fills the list, and Scroll, IdAtRow
// and MarkReadAtRow work on whatever was built last. Delivery changes only the game state, so a
// mail that has just arrived gets its header at the next build.
struct HeaderTables {
    RowTable fLine1;
    RowTable fLine2;
    RowTable fReadMark;
};

constexpr HeaderTables kOrganiserTables{
    {40539, 40540, 40541, 40542, 40543, 40544, 40545, 40546},
    {42749, 42750, 42751, 42752, 42753, 42754, 42755, 42756},
    {40876, 40878, 40880, 40882, 40884, 40886, 40888, 40890},
};
constexpr HeaderTables kTerminalTables{
    {38282, 38283, 38284, 38285, 38286, 38287, 38288, 38289},
    {42733, 42734, 42735, 42736, 42737, 42738, 42739, 42740},
    {15293, 38253, 38255, 38257, 38259, 38261, 38263, 38265},
};

struct HeaderList {
    AddressIndexList fHeaders;
    uint32_t fScroll = 0;
    // Null until the first Reset; Show draws nothing while it is.
    const HeaderTables* fTables = nullptr;
};

HeaderList& TheList()
{
    static HeaderList list;
    return list;
}

KVGameState* CurrentGameState()
{
    GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder;
    return holder != nullptr ? holder->Definition() : nullptr;
}

bool Contains(IdList& ids, int32_t id) { return ids.IndexOf(id) != -1; }

// n − 8 as a signed value: negative while the list fits on one page.
int64_t LastPageStart(size_t count) { return static_cast<int64_t>(count) - EmailHeaders::kRowsPerPage; }

std::string_view ViewOf(const String& text)
{
    // A String without text becomes an empty view, so callers can take size and data without a
    // null check of their own.
    return text.Text() != nullptr ? std::string_view(text.Text(), text.Length()) : std::string_view();
}

// The mails that carry attachment buttons: what each switches before it is
// shown in its fixed item.
struct AttachmentMail {
    // A mail stands in the table once for each screen, because the two screens switch different
    // buttons; the flag and the mail id together pick the row.
    bool fOrganiser;
    int32_t fMail;
    std::array<int32_t, 4> fEnable;
    // 0 when the mail has nothing to switch off.
    int32_t fDisable;
    int32_t fShownIn;
};

constexpr AttachmentMail kAttachmentMails[] = {
    {true, 61775, {72713, 72710, 72715, 72722}, 69527, 72758},
    {true, 64527, {72713, 72710, 91038, 91007}, 0, 72758},
    {true, 61765, {72713, 72710, 72723, 91939}, 69527, 72758},
    {false, 61775, {72741, 72760, 72751, 91947}, 71372, 72761},
    {false, 64527, {72741, 72760, 72751, 91947}, 0, 72761},
    {false, 61765, {72741, 72760, 72743, 72759}, 71372, 72761},
};

}  // namespace

void EmailHeaders::Reset(bool organiser)
{
    HeaderList& list = TheList();
    list.fHeaders.clear();
    list.fScroll = 0;
    // Points at one of two constant tables, so nothing has to be freed and the pointer holds for
    // the run.
    list.fTables = organiser ? &kOrganiserTables : &kTerminalTables;
}

void EmailHeaders::Clear() { TheList().fHeaders.clear(); }

void EmailHeaders::Build()
{
    HeaderList& list = TheList();
    list.fHeaders.clear();
    KVGameState* const state = CurrentGameState();
    if (state == nullptr) return;
    ObjectRef<KVEmail> received = state->GetEmail();
    if (received.IsNull()) return;
    ObjectRef<KVEmailRead> read = state->GetEmailRead();
    IdList& ids = received->Items();
    // Takes the id out of the received record itself, not just out of the list. Doing so before
    // the loop keeps header i and received id i the same mail, which ShowAt relies on when it
    // counts its way to a mail.
    if (ids.RemoveEvery(kHiddenMail)) received->Pack();
    for (uint32_t i = 0; i < ids.Count(); ++i) {
        EmailHeader header;
        header.fId = *ids.RefAtIndex(i);
        SafeString rest;
        SplitMailText(header.fId, header.fLine1, header.fLine2, rest);
        header.fRead = !read.IsNull() && Contains(read->Items(), header.fId) ? 1 : 0;
        list.fHeaders.push_back(std::move(header));
    }
}

void EmailHeaders::Show(EventQueue& queue)
{
    const HeaderList& list = TheList();
    if (list.fTables == nullptr) return;
    const HeaderTables& tables = *list.fTables;
    TextEntryServices& services = CurrentTextEntryServices();
    const Color& colour = AddressView::ListColour();
    const Font& font = AddressView::ListFont();
    uint32_t row = 0;
    // The row counter lives on after the loop: it then tells how many rows were filled, and the
    // loop at the end blanks the rest. With three headers left to show, rows 0 to 2 are filled and
    // 3 to 7 blanked.
    for (size_t i = list.fScroll; i < list.fHeaders.size() && row < kRowsPerPage; ++i, ++row) {
        const EmailHeader& header = list.fHeaders[i];
        services.ShowText(tables.fLine1[row], header.fLine1, queue, colour, font, 0, 1, 0);
        services.ShowText(tables.fLine2[row], header.fLine2, queue, colour, font, 0, 1, 0);
        services.EnableItem(tables.fReadMark[row], header.fRead != 0, queue);
    }
    if (row == kRowsPerPage) return;
    Color emptyColour;
    Color::FromStandardIndex(emptyColour, Color::kBlack);
    Font emptyFont;
    emptyFont.SetKind(Font::kCourierNewKind, 0, false, false, 0);
    for (; row < kRowsPerPage; ++row) {
        services.ShowText(tables.fLine1[row], SafeString(""), queue, emptyColour, emptyFont, 0, 1, 0);
        services.ShowText(tables.fLine2[row], SafeString(""), queue, emptyColour, emptyFont, 0, 1, 0);
        services.EnableItem(tables.fReadMark[row], false, queue);
    }
}

void EmailHeaders::Scroll(int32_t command, EventQueue& queue)
{
    HeaderList& list = TheList();
    const size_t count = list.fHeaders.size();
    if (count <= kRowsPerPage) return;
    // At least 1, because lists of eight or fewer have returned; the comparisons and the cast
    // below never see a negative value.
    const int64_t last = LastPageStart(count);
    switch (command) {
    case kUpOne:
        if (list.fScroll < 1) return;
        --list.fScroll;
        break;
    case kDownOne:
        if (last <= list.fScroll) return;
        ++list.fScroll;
        break;
    case kUpPage:
        if (list.fScroll == 0) return;
        // A page step of 7 keeps one of the eight rows in view. From 8 the list goes to 1, and
        // from 7 or less to 0, which also keeps the unsigned subtraction from wrapping.
        list.fScroll = list.fScroll < kRowsPerPage ? 0 : list.fScroll - kPageStep;
        break;
    case kDownPage:
        if (last <= list.fScroll) return;
        list.fScroll += kPageStep;
        // Stops at the last full page: with 20 headers the last start is 12, so a step from 6
        // reaches 13 and is cut back to 12.
        if (list.fScroll > last) list.fScroll = static_cast<uint32_t>(last);
        break;
    default:
        break;
    }
    Show(queue);
}

// Builds first, so that the positions below are worked out on the current mail, then sets the
// scroll position and lets the final check bring it within the list before drawing.
void EmailHeaders::ShowAt(int32_t mailId, EventQueue& queue)
{
    Build();
    HeaderList& list = TheList();
    const size_t count = list.fHeaders.size();
    const int64_t last = LastPageStart(count);
    if (mailId == 0) {
        // With 20 headers this is 12, with eight or fewer 0.
        list.fScroll = last <= 0 ? 0 : static_cast<uint32_t>(last);
    } else if (KVGameState* const state = CurrentGameState()) {
        ObjectRef<KVEmail> received = state->GetEmail();
        // A shorter list is not searched: it fits on one page, and the check at the end puts the
        // position at 0.
        if (!received.IsNull() && received->Items().Count() > kRowsPerPage) {
            // The page starts at the mail, wherever the list stood before.
            list.fScroll = 0;
            IdList& ids = received->Items();
            // Counts up to the mail's index. An id that is not there leaves the position at the
            // count, which the check below turns into the last page. With 20 mails, one at index
            // 15 gives 15, is cut to 12, and stands in row 3.
            for (uint32_t i = 0; i < ids.Count() && *ids.RefAtIndex(i) != mailId; ++i) ++list.fScroll;
        }
    }
    // Also catches a position left from a longer list when neither branch above set a new one.
    if (last < static_cast<int64_t>(list.fScroll)) list.fScroll = last <= 0 ? 0 : static_cast<uint32_t>(last);
    Show(queue);
}

int32_t EmailHeaders::IdAtRow(int32_t row)
{
    const HeaderList& list = TheList();
    // Added in 64 bits, so that a large position and row cannot overflow before the range check.
    const int64_t index = int64_t{list.fScroll} + row;
    if (row < 0 || index >= static_cast<int64_t>(list.fHeaders.size())) return 0;
    return list.fHeaders[static_cast<size_t>(index)].fId;
}

void EmailHeaders::MarkReadAtRow(int32_t row)
{
    HeaderList& list = TheList();
    const int64_t index = int64_t{list.fScroll} + row;
    if (row < 0 || index >= static_cast<int64_t>(list.fHeaders.size())) return;
    EmailHeader& header = list.fHeaders[static_cast<size_t>(index)];
    GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder;
    // A header already marked is left alone, so its id is not added to the read list a second
    // time.
    if (header.fRead != 0 || holder == nullptr || holder->Definition() == nullptr) return;
    holder->AddEmailRead(header.fId);
    // Kept in step with the read list, so the next Show draws the mark without a rebuild; nothing
    // is redrawn here.
    header.fRead = 1;
}

const AddressIndexList& EmailHeaders::Headers() { return TheList().fHeaders; }

uint32_t EmailHeaders::ScrollPosition() { return TheList().fScroll; }

void EmailHeaders::SetScrollPosition(uint32_t position) { TheList().fScroll = position; }

void DeliverPendingMail()
{
    GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder;
    KVGameState* const state = holder != nullptr ? holder->Definition() : nullptr;
    if (state == nullptr) return;
    ObjectRef<KVEmailPending> pending = state->GetEmailPending();
    ObjectRef<KVEmail> received = state->GetEmail();
    if (pending.IsNull() || received.IsNull()) return;
    pending->ApplyStateEvent(CNeoPersist::kEventModified);
    IdList& ids = pending->Items();
    // This pass only adds. The pending ids are taken out in the loop below, so the indexes walked
    // here do not shift.
    for (uint32_t i = 0; i < ids.Count(); ++i) {
        const int32_t id = *ids.RefAtIndex(i);
        if (!Contains(received->Items(), id)) holder->AddEmail(id);
    }
    // A pending mail whose asset is missing stays, with those after it.
    while (ids.Count() > 0) {
        const int32_t first = *ids.RefAtIndex(0);
        if (FindContent<KVAssetRef>(first).IsNull()) break;
        const uint32_t before = ids.Count();
        holder->RemoveEmailPending(first);
        // A removal that leaves the count as it was would make this loop run for ever on the same
        // first id, so it ends here.
        if (ids.Count() == before) break;
    }
}

void EmailView::ShowMessage(int32_t itemId, int32_t mailId, EventQueue& queue)
{
    // Only the organiser's item selects the organiser rows of the table; any other item is matched
    // against the terminal rows. A mail without a row is shown in the item that was passed in.
    const bool organiser = itemId == kOrganiserMailItem;
    int32_t shownIn = itemId;
    for (const AttachmentMail& mail : kAttachmentMails) {
        if (mail.fOrganiser != organiser || mail.fMail != mailId) continue;
        TextEntryServices& services = CurrentTextEntryServices();
        for (const int32_t item : mail.fEnable) services.EnableItem(item, true, queue);
        if (mail.fDisable != 0) services.EnableItem(mail.fDisable, false, queue);
        shownIn = mail.fShownIn;
        break;
    }
    ShowAssetTextInItemArea(shownIn, mailId, queue, AddressView::ListColour(), AddressView::ListFont());
    SetCurrentForwardedObject(mailId);
}

int32_t FindText(const String& text, const String& pattern) { return FindTextFrom(text, pattern, 0); }

int32_t FindTextFrom(const String& text, const String& pattern, int32_t start)
{
    if (start == -2) start = 0;
    const std::string_view haystack = ViewOf(text);
    const std::string_view needle = ViewOf(pattern);
    // The empty pattern needs its own check, because a string view finds an empty needle at the
    // start position instead of reporting none.
    if (text.Text() == nullptr || pattern.Text() == nullptr || needle.empty()) return -1;
    // The sign is tested before the cast, since a negative start would turn into a huge unsigned
    // one.
    if (start < 0 || static_cast<size_t>(start) >= haystack.size()) return -1;
    const size_t found = haystack.find(needle, static_cast<size_t>(start));
    return found == std::string_view::npos ? -1 : static_cast<int32_t>(found);
}

void SplitMailText(int32_t mailId, SafeString& line1, SafeString& line2, SafeString& rest)
{
    line1 = SafeString("");
    line2 = SafeString("");
    rest = SafeString("");
    const std::optional<SafeString> found = CurrentTextEntryServices().AssetText(mailId);
    if (!found.has_value()) return;
    const SafeString& text = *found;
    const SafeString newline("\n");
    // Adding 1 turns an index into the place just after the newline, and the answer -1 into 0, so
    // 0 means not found from here on. For "A\nB\nC\nD" s, t and u are 2, 4 and 6: line1 is "B\n",
    // line2 "C\n" and rest "D". The first line goes into none of the outputs.
    const int32_t s = FindText(text, newline) + 1;
    const int32_t t = FindTextFrom(text, newline, s) + 1;
    const int32_t u = FindTextFrom(text, newline, t) + 1;
    const std::string_view all = ViewOf(text);
    if (t > s) line1 = SafeString(all.data() + s, static_cast<uint32_t>(t - s));
    // When t is 0 the search for u began again at the start of the text, so u can be greater than
    // t; without the test for 0 the mail's first line would land in line2.
    if (t != 0 && u > t) line2 = SafeString(all.data() + t, static_cast<uint32_t>(u - t));
    if (u != 0) rest = SafeString(all.data() + u, static_cast<uint32_t>(all.size()) - static_cast<uint32_t>(u));
}
