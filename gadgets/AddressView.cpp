// The organiser's address book: its lists, display modes, marks, the
// recipients it forwards to and the mail openings that build it.
#include "gadgets/AddressView.h"

#include <memory>

#include "content/KVAssetRef.h"
#include "content/KVGameState.h"
#include "content/KVSavedStateRecords.h"
#include "core/Color.h"
#include "core/Font.h"
#include "core/String.h"
#include "gadgets/EmailHeaders.h"
#include "gadgets/NotePad.h"
#include "gadgets/TextEntryForm.h"
#include "runtime/GameStateHolder.h"
#include "runtime/PendingEmailQueue.h"
#include "runtime/RuntimeContext.h"
#include "runtime/TextEntryServices.h"

namespace {

// Build gives the one shared font the first size for mode 'P' and the second for any other letter.
constexpr int32_t kListFontSize = 12;
constexpr int32_t kTerminalFontSize = 14;
// A text asset's display class.
constexpr uint8_t kTextAssetKind = 4;

// Names a list of the Book without pointing to it, so that the mode table can be constant; ListOf
// turns it into the list.
enum class Which { kNone, kMaster, kT, kC, kP };

// What one mode letter selects: the items that show entries, the mark items beside them, the list
// shown and the list the marks fill. fMarks is either empty or as long as fRows, because ShowPage
// uses one row number for both. A mode with marks must show the master list, because ToggleMark
// changes entries there.
struct ModeRow {
    char fLetter;
    std::span<const int32_t> fRows;
    std::span<const int32_t> fMarks;
    Which fVisible;
    // kNone keeps the target list the previous mode chose.
    Which fTarget;
};

constexpr int32_t kRowsA[] = {40430, 40431, 40432};
constexpr int32_t kRowsB[] = {40433, 40434, 40435};
constexpr int32_t kRowsC[] = {40453, 40454, 40455, 40456, 40457};
constexpr int32_t kMarksC[] = {40448, 40449, 40450, 40451, 40452};
constexpr int32_t kRowsD[] = {40516};
// The order of the ids is the order of the entries: the first visible entry goes to item 65031,
// the next to 65030.
constexpr int32_t kRowsP[] = {65031, 65030, 65029, 37215, 37216, 37217, 37218, 37219, 37220};
constexpr int32_t kRowsT[] = {40423, 40424, 40425, 40426, 40427};
constexpr int32_t kMarksT[] = {40416, 40417, 40418, 40419, 40420};

constexpr ModeRow kModes[] = {
    {'A', kRowsA, {}, Which::kT, Which::kNone},
    {'B', kRowsB, {}, Which::kC, Which::kNone},
    {'C', kRowsC, kMarksC, Which::kMaster, Which::kC},
    {'D', kRowsD, {}, Which::kP, Which::kNone},
    {'P', kRowsP, {}, Which::kMaster, Which::kP},
    {'T', kRowsT, kMarksT, Which::kMaster, Which::kT},
};

// The one state behind all the static methods. fT, fC and fP hold copies of master entries, so
// clearing the marks in fMaster does not empty them. fMode points into kModes.
struct Book {
    AddressEntryList fMaster;
    AddressEntryList fT;
    AddressEntryList fC;
    AddressEntryList fP;
    const ModeRow* fMode = nullptr;
    Which fVisible = Which::kNone;
    Which fTarget = Which::kNone;
    uint32_t fScroll = 0;
    char fForwardingMode = 0;
    std::unique_ptr<Font> fFont;
    Color fColour;
};

Book& TheBook()
{
    static Book book;
    return book;
}

// Null for kNone, which is how callers notice that no list has been chosen yet.
AddressEntryList* ListOf(Which which)
{
    Book& book = TheBook();
    switch (which) {
    case Which::kMaster:
        return &book.fMaster;
    case Which::kT:
        return &book.fT;
    case Which::kC:
        return &book.fC;
    case Which::kP:
        return &book.fP;
    case Which::kNone:
        break;
    }
    return nullptr;
}

// Font and colour are made together, and the font stands for both in the test. After ReleaseFont
// the next use makes the font again, at kListFontSize until Build sets a size.
void MakeFontOnce()
{
    Book& book = TheBook();
    if (book.fFont != nullptr) return;
    book.fFont = std::make_unique<Font>();
    book.fFont->SetKind(Font::kCourierNewKind, kListFontSize, false, false, 0);
    Color::FromStandardIndex(book.fColour, Color::kBlack);
}

void ClearMarks()
{
    for (AddressEntry& entry : TheBook().fMaster) entry.fMarked = 0;
}

void EnableMarks(bool flag, EventQueue& queue)
{
    const ModeRow* const mode = TheBook().fMode;
    if (mode == nullptr) return;
    for (const int32_t item : mode->fMarks) CurrentTextEntryServices().EnableItem(item, flag, queue);
}

// Empties the target list and fills it with the marked master entries.
void RefillTarget()
{
    Book& book = TheBook();
    AddressEntryList* const target = ListOf(book.fTarget);
    if (target == nullptr) return;
    // Refilled from nothing, so an entry whose mark was taken off drops out. The copies keep the
    // order of the master list.
    target->clear();
    for (const AddressEntry& entry : book.fMaster) {
        if (entry.fMarked != 0) target->push_back(entry);
    }
}

bool HasMarks() { return TheBook().fMode != nullptr && !TheBook().fMode->fMarks.empty(); }

}  // namespace

// An unknown letter leaves mode and lists as they were, yet the answer is still its distance from
// 'A': 'C' gives 2. The scroll position is not touched; callers that start a new page reset it.
int32_t AddressView::SetMode(char mode)
{
    Book& book = TheBook();
    for (const ModeRow& row : kModes) {
        if (row.fLetter != mode) continue;
        book.fMode = &row;
        book.fVisible = row.fVisible;
        if (row.fTarget != Which::kNone) book.fTarget = row.fTarget;
        break;
    }
    return mode - 'A';
}

// Shows the visible list from fScroll on, one entry per row. With 7 entries, 5 rows and scroll 2,
// entries 2 to 6 appear. Mark items are only switched on here, so Display and Scroll switch them
// all off first.
void AddressView::ShowPage(EventQueue& queue)
{
    Book& book = TheBook();
    const AddressEntryList* const visible = ListOf(book.fVisible);
    if (book.fMode == nullptr || visible == nullptr) return;
    TextEntryServices& services = CurrentTextEntryServices();
    const std::span<const int32_t> rows = book.fMode->fRows;
    const std::span<const int32_t> marks = book.fMode->fMarks;
    size_t row = 0;
    for (size_t k = book.fScroll; k < visible->size() && row < rows.size(); ++k, ++row) {
        const AddressEntry& entry = (*visible)[k];
        if (!marks.empty() && entry.fMarked != 0) services.EnableItem(marks[row], true, queue);
        ShowTextAsset(rows[row], entry.fAsset.Get(), queue);
    }
    // row goes on from the loop above, so this empties the rows past the end of the list, which
    // could still show text of an earlier page.
    for (; row < rows.size(); ++row) {
        services.ShowText(rows[row], SafeString(""), queue, ListColour(), ListFont(), 0, 1, 0);
    }
}

// Starts a mode afresh at the top. Only the marks in the master list are dropped; lists collected
// earlier stay. SetMode comes before EnableMarks, which works on the items of the current mode.
void AddressView::Display(char mode, EventQueue& queue)
{
    ClearMarks();
    SetMode(mode);
    TheBook().fScroll = 0;
    if (HasMarks()) EnableMarks(false, queue);
    ShowPage(queue);
}

void AddressView::Scroll(char mode, int32_t direction, EventQueue& queue)
{
    SetMode(mode);
    Book& book = TheBook();
    const AddressEntryList* const visible = ListOf(book.fVisible);
    if (book.fMode == nullptr || visible == nullptr) return;
    const size_t rows = book.fMode->fRows.size();
    // Nothing to scroll when all entries fit. This also keeps the subtraction below from wrapping.
    if (visible->size() <= rows) return;
    if (direction == 1) {
        // The last position is the one that fills the page: 7 entries on 5 rows stop at scroll 2.
        if (visible->size() - rows <= book.fScroll) return;
        ++book.fScroll;
    } else {
        if (book.fScroll < 1) return;
        --book.fScroll;
    }
    if (HasMarks()) EnableMarks(false, queue);
    ShowPage(queue);
}

void AddressView::ToggleMark(int32_t row, EventQueue& queue)
{
    Book& book = TheBook();
    if (!HasMarks()) return;
    // A row outside the mode's mark items has no box to switch.
    if (row < 0 || static_cast<size_t>(row) >= book.fMode->fMarks.size()) return;
    // The row on screen plus the scroll position gives the master entry: scroll 2 and row 1 mean
    // entry 3. The sum is made in 64 bits so that it cannot wrap.
    const uint64_t index = uint64_t{book.fScroll} + static_cast<uint32_t>(row);
    if (index >= book.fMaster.size()) return;
    AddressEntry& entry = book.fMaster[index];
    const int32_t item = book.fMode->fMarks[static_cast<size_t>(row)];
    // Only the mark and its box change here; the target list follows when CollectMarked runs.
    entry.fMarked = entry.fMarked != 0 ? 0 : 1;
    CurrentTextEntryServices().EnableItem(item, entry.fMarked != 0, queue);
}

void AddressView::CollectMarked(char mode, EventQueue& queue)
{
    SetMode(mode);
    Book& book = TheBook();
    // Modes A, B and D name no target of their own and refill the one chosen before; after Build
    // there is none until C, P or T has been set.
    if (ListOf(book.fTarget) == nullptr) return;
    RefillTarget();
    if (mode != 'D') CurrentTextEntryServices().EnableItem(kForwardButton, !book.fT.empty() || !book.fC.empty(), queue);
}

void AddressView::SelectForPda(int32_t index, EventQueue& queue)
{
    Book& book = TheBook();
    if (index < 0 || static_cast<size_t>(index) >= book.fMaster.size()) return;
    const auto chosen = static_cast<size_t>(index);
    // The entry is marked just long enough for RefillTarget to copy it, together with any others
    // still marked, into the target list chosen by an earlier mode, as 'D' sets none. Clearing the
    // marks before the refill would leave that list empty.
    book.fMaster[chosen].fMarked = 1;
    SetMode('D');
    RefillTarget();
    ClearMarks();
    SetMode('D');
    book.fScroll = 0;
    ShowPage(queue);
    const KVAssetRef* const asset = book.fMaster[chosen].fAsset.Get();
    NotePad::ShowSelectionText(asset != nullptr ? asset->fID : 0, &queue);
}

void AddressView::Build(char mode)
{
    Book& book = TheBook();
    // Without a mode ShowPage shows nothing until SetMode gets a letter it knows. The scroll
    // position and the forwarding mode outlast a rebuild.
    book.fMode = nullptr;
    book.fVisible = Which::kNone;
    book.fTarget = Which::kNone;
    book.fMaster.clear();
    book.fT.clear();
    book.fC.clear();
    book.fP.clear();
    // The font must exist before its size is set below, as ReleaseFont may have dropped it.
    MakeFontOnce();
    const bool organiser = mode == 'P';
    book.fFont->SetSize(organiser ? kListFontSize : kTerminalFontSize);
    EmailHeaders::Reset(organiser);
    std::vector<ObjectRef<KVAssetRef>> assets;
    CurrentTextEntryServices().CollectEnabledAssets(assets, kEntriesItem);
    for (ObjectRef<KVAssetRef>& asset : assets) book.fMaster.push_back(AddressEntry{std::move(asset), 0});
}

// The letters 'a' and 'b' build nothing: each runs its own action list when there is unread mail.
// Any other letter goes to Build as the mode.
void AddressView::InitForMail(char letter, EventQueue& queue, KVAction*)
{
    if (letter != 'a' && letter != 'b') {
        Build(letter);
        return;
    }
    GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder;
    const KVGameState* const state = holder != nullptr ? holder->Definition() : nullptr;
    if (state == nullptr) return;
    ObjectRef<KVEmail> received = state->GetEmail();
    ObjectRef<KVEmailRead> read = state->GetEmailRead();
    // Only the numbers of items are compared: 3 received and 2 read run the list, equal counts do
    // not.
    if (received.IsNull() || read.IsNull() || received->Items().Count() == read->Items().Count()) return;
    if (letter == 'a') {
        CurrentTextEntryServices().RunActionList(kUnreadTriggerA, kUnreadListA, queue);
    } else {
        CurrentTextEntryServices().RunActionList(kUnreadTriggerB, kUnreadListB, queue);
    }
}

// The P list, when it has entries, is used alone. Otherwise T comes first, then the C entries
// whose asset is not in T: T with x and y and C with y and z give x, y, z. The answers are
// positions in kRecipientTable, not asset ids, and an id the table lacks adds nothing.
std::vector<int32_t> AddressView::RecipientIndexes()
{
    const Book& book = TheBook();
    std::vector<const AddressEntry*> recipients;
    if (!book.fP.empty()) {
        for (const AddressEntry& entry : book.fP) recipients.push_back(&entry);
    } else {
        for (const AddressEntry& entry : book.fT) recipients.push_back(&entry);
        for (const AddressEntry& entry : book.fC) {
            bool inT = false;
            for (const AddressEntry& t : book.fT) inT = inT || t.fAsset.Get() == entry.fAsset.Get();
            if (!inT) recipients.push_back(&entry);
        }
    }
    std::vector<int32_t> indexes;
    for (const AddressEntry* recipient : recipients) {
        if (recipient->fAsset.IsNull()) continue;
        for (size_t i = 0; i < kRecipientTable.size(); ++i) {
            if (kRecipientTable[i] == recipient->fAsset->fID) indexes.push_back(static_cast<int32_t>(i));
        }
    }
    return indexes;
}

void AddressView::ForwardToRecipients(EventQueue& queue)
{
    const Book& book = TheBook();
    // C entries add recipients but do not start a forward by themselves.
    if (book.fT.empty() && book.fP.empty()) return;
    const std::vector<int32_t> indexes = RecipientIndexes();
    // The key set last by SetForwardingMode decides what is sent; with any other value, such as
    // the initial 0, nothing is.
    switch (book.fForwardingMode) {
    case 'I':
        TextEntryForm::AttachRecordAssets(indexes, &queue);
        break;
    case 'M':
        QueueEmailsForSelection(indexes);
        break;
    case 'N':
        NotePad::ForwardDayMessages(indexes, &queue);
        break;
    default:
        break;
    }
}

// Lets go of the entries, and with them their asset references, but keeps the mode, the scroll
// position and the font.
void AddressView::ReleaseAll()
{
    Book& book = TheBook();
    book.fMaster.clear();
    book.fT.clear();
    book.fC.clear();
    book.fP.clear();
    EmailHeaders::Clear();
}

// Ends the life of the font that ListFont answered by reference, so such a reference must not be
// kept across this call.
void AddressView::ReleaseFont() { TheBook().fFont.reset(); }

void AddressView::SetForwardingMode(char key) { TheBook().fForwardingMode = key; }

char AddressView::ForwardingMode() { return TheBook().fForwardingMode; }

const Font& AddressView::ListFont()
{
    MakeFontOnce();
    return *TheBook().fFont;
}

const Color& AddressView::ListColour()
{
    MakeFontOnce();
    return TheBook().fColour;
}

void AddressView::ShowTextAsset(int32_t itemId, KVAssetRef* asset, EventQueue& queue)
{
    // Null is tested before the kind is asked. An asset that is not a text makes no call, so the
    // item keeps what it showed.
    if (asset == nullptr || asset->GetKind() != kTextAssetKind) return;
    CurrentTextEntryServices().ShowAsset(itemId, asset, queue, ListColour(), ListFont(), 0, 1, 0);
}

// These answer the live lists, not copies: the contents change with the next Build, collection or
// ReleaseAll.
const AddressEntryList& AddressView::Master() { return TheBook().fMaster; }
const AddressEntryList& AddressView::TList() { return TheBook().fT; }
const AddressEntryList& AddressView::CList() { return TheBook().fC; }
const AddressEntryList& AddressView::PList() { return TheBook().fP; }
uint32_t AddressView::ScrollPosition() { return TheBook().fScroll; }
