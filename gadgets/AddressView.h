#pragma once

// The organiser's address book: the enabled text assets of item 45311 in a
// master list, the T, C and P lists chosen from it, and one of them shown in
// the row items of a one-letter display mode. The same module keeps the list
// font and colour that the mail header list draws with, and builds both.
// (1) Marks live in the master entries; T, C and P hold copies taken when
//     they were collected.
// (2) No row or index outside the current mode's tables or the list is ever
//     read: such calls are ignored.
// (3) An operation that needs a visible or target list does nothing while
//     the mode has none (after a build, before the first mode).
// (4) The module lasts the run; what it holds of a store goes at ReleaseAll.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/ObjectRef.h"

class Color;
class EventQueue;
class Font;
class KVAction;
class KVAssetRef;

struct AddressEntry {
    ObjectRef<KVAssetRef> fAsset;
    int32_t fMarked = 0;
};

using AddressEntryList = std::vector<AddressEntry>;

class AddressView {
public:
    // The interface item whose enabled assets are the book's entries.
    static constexpr int32_t kEntriesItem = 45311;
    // The forwarding button.
    static constexpr int32_t kForwardButton = 40502;
    // Recipient index i is the position of entry kRecipientTable[i].
    static constexpr std::array<int32_t, 9> kRecipientTable{45284, 45290, 45298, 45300, 64037,
                                                            45296, 45304, 45294, 45282};
    // The (trigger, action list) pairs that the 'a' and 'b' mail openings run
    // when unread mail exists.
    static constexpr int32_t kUnreadTriggerA = 86310;
    static constexpr int32_t kUnreadListA = 86308;
    static constexpr int32_t kUnreadTriggerB = 86316;
    static constexpr int32_t kUnreadListB = 86314;

    // Sets the mode's tables and lists; any other letter changes nothing.
    // Answers the letter minus 'A'.
    static int32_t SetMode(char mode);
    // Draws the visible list from the scroll position into the row items.
    static void ShowPage(EventQueue& queue);
    static void Display(char mode, EventQueue& queue);
    // Direction 1 moves down one entry, any other up one.
    static void Scroll(char mode, int32_t direction, EventQueue& queue);
    static void ToggleMark(int32_t row, EventQueue& queue);
    static void CollectMarked(char mode, EventQueue& queue);
    static void SelectForPda(int32_t index, EventQueue& queue);
    static void Build(char mode);
    static void InitForMail(char letter, EventQueue& queue, KVAction* action);
    static void ForwardToRecipients(EventQueue& queue);
    // Empties the five lists; modes, scroll positions, font and colour stay.
    static void ReleaseAll();
    // Lets go of the list font; the next use makes it again.
    static void ReleaseFont();

    // The recipient indexes of the chosen entries, in the order they go out.
    static std::vector<int32_t> RecipientIndexes();

    // The forwarding mode: the key the data terminal took last.
    static void SetForwardingMode(char key);
    static char ForwardingMode();

    // The list font (Courier New) and colour, made on first use.
    static const Font& ListFont();
    static const Color& ListColour();
    // Shows a text asset in the item in the list font and colour; any other
    // asset leaves the item as it was.
    static void ShowTextAsset(int32_t itemId, KVAssetRef* asset, EventQueue& queue);

    // What the module holds, for its callers' checks.
    static const AddressEntryList& Master();
    static const AddressEntryList& TList();
    static const AddressEntryList& CList();
    static const AddressEntryList& PList();
    static uint32_t ScrollPosition();
};
