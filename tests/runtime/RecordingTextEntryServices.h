/*
 * Turns each request made by text-entry code into a short line of text, so that a test can compare
 * a whole exchange, order included, with a list of strings. A test first sets up assets, texts and
 * expected values, then runs the code under test and takes the lines recorded so far. Queries are
 * answered from that setup and leave no line; some arguments are checked on the spot instead of
 * being recorded. A typed key reaches the code through an action whose trigger carries it as an
 * event argument.
 */
#pragma once

// A recording stand-in for the text-entry services: the items shown, placed
// and switched, the action lists run, and the assets and texts it is given;
// and an action running for a typed key.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content/EventArgs.h"
#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVTrigger.h"
#include "core/Color.h"
#include "core/Font.h"
#include "runtime/JournalPages.h"
#include "runtime/TextEntryServices.h"

namespace text_entry_fixtures {

class RecordingServices final : public TextEntryServices {
public:
    void ShowText(int32_t itemId, const String& text, EventQueue&, const Color&, const Font&, int32_t, int32_t,
                  int32_t) override
    {
        fCalls.push_back("text " + std::to_string(itemId) + " '" + text.Text() + "'");
    }
    void ShowAsset(int32_t itemId, KVAssetRef* asset, EventQueue&, const Color& colour, const Font&, int32_t,
                   int32_t, int32_t word3) override
    {
        // The name is looked up by the asset's address. An asset that did not come from SetAssets
        // gets an empty name, so its line ends after the item id and a space.
        fCalls.push_back("asset " + std::to_string(itemId) + " " + fAssetNames[asset]);
        // Colour and last word are missing from the recorded line, so a mismatch fails here; a
        // test expecting other values sets these fields beforehand.
        EXPECT_EQ(colour, fAssetColour);
        EXPECT_EQ(word3, fAssetWord3);
    }
    void ShowTextInReadout(int32_t assetId, EventQueue&, const Color&, const Font&) override
    {
        fCalls.push_back("readout " + std::to_string(assetId));
    }
    void PlaceItem(int32_t itemId, const Point& point, EventQueue&) override
    {
        fCalls.push_back("place " + std::to_string(itemId) + " " + std::to_string(point.x) + "," +
                         std::to_string(point.y));
    }
    void EnableItem(int32_t itemId, bool flag, EventQueue&) override
    {
        fCalls.push_back((flag ? "show " : "hide ") + std::to_string(itemId));
    }
    void ShowLayoutAndEnableItem(int32_t itemId, EventQueue&) override
    {
        fCalls.push_back("layout " + std::to_string(itemId));
    }
    void RunActionList(int32_t triggerId, int32_t actionListId, EventQueue&) override
    {
        fCalls.push_back("run " + std::to_string(triggerId) + " " + std::to_string(actionListId));
    }
    bool CollectEnabledAssets(std::vector<ObjectRef<KVAssetRef>>& list, int32_t itemId) override
    {
        EXPECT_EQ(itemId, fEntriesItem);
        // Assets are appended to what the caller's list already holds, and the result tells
        // whether the list as a whole has entries, not whether this call added some.
        list.insert(list.end(), fAssets.begin(), fAssets.end());
        return !list.empty();
    }
    bool CollectAssets(std::vector<ObjectRef<KVAssetRef>>& list, int32_t itemId) override
    {
        EXPECT_EQ(itemId, 71949);
        list.insert(list.end(), fAssets.begin(), fAssets.end());
        return !list.empty();
    }
    std::optional<SafeString> AssetText(int32_t assetId) override
    {
        const auto found = fTexts.find(assetId);
        // An id without an entry gives no value, which differs from an entry holding an empty
        // text.
        if (found == fTexts.end()) return std::nullopt;
        return SafeString(found->second.c_str());
    }
    SafeString TextOf(KVAssetRef& asset) override { return SafeString(fAssetNames[&asset].c_str()); }
    // Every character is ten pixels wide.
    int32_t TextWidth(const String& text, const Font&) override { return 10 * static_cast<int32_t>(text.Length()); }
    bool HintsOn() override { return fHints; }

    // Assets named by the text they hold.
    void SetAssets(const std::vector<std::string>& names)
    {
        // List and names are cleared together: the names are keyed by address, and a new asset may
        // be given the address of one just freed.
        fAssets.clear();
        fAssetNames.clear();
        for (const std::string& name : names) {
            // The reference that comes with new is handed to the list, which keeps the asset alive
            // while its address serves as a key.
            fAssets.emplace_back(new KVAssetRef(), kAdoptRef);
            fAssetNames[fAssets.back().Get()] = name;
        }
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> calls;
        // The swap leaves the record empty, so each call returns only what was recorded since the
        // one before.
        calls.swap(fCalls);
        return calls;
    }

    std::vector<std::string> fCalls;
    std::map<int32_t, std::string> fTexts;
    std::vector<ObjectRef<KVAssetRef>> fAssets;
    std::map<const KVAssetRef*, std::string> fAssetNames;
    bool fHints = false;
    // What the code under test must ask for.
    int32_t fEntriesItem = kJournalEntriesItem;
    Color fAssetColour = Color(0, 0, 0);
    int32_t fAssetWord3 = 1;
};

using Calls = std::vector<std::string>;

// The event argument that carries the typed key.
inline const EventParamRef kKeyArgument(1);

// An action running for a trigger whose event carries one key.
class TypedKey {
public:
    // Trigger and action already exist here, made by their member initializers. The key goes into
    // the arguments before these are given to the trigger.
    explicit TypedKey(int32_t key)
    {
        EventArgs args;
        args.Set(kKeyArgument, key);
        fTrigger->SetEventArgs(args);
        fAction->SetTrigger(fTrigger.Get());
    }
    // Detaches the action while both objects still exist; the members are released after this
    // body, the action first and then the trigger.
    ~TypedKey() { fAction->SetTrigger(nullptr); }
    TypedKey(const TypedKey&) = delete;
    TypedKey& operator=(const TypedKey&) = delete;
    const KVAction* Action() const { return fAction.Get(); }

private:
    ObjectRef<KVTrigger> fTrigger{new KVTrigger(), kAdoptRef};
    ObjectRef<KVAction> fAction{new KVAction(), kAdoptRef};
};

}  // namespace text_entry_fixtures
