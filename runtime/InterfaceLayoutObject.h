#pragma once

// The interface layout object: the live object (kind 30) that shows one
// KVIFaceLayout as a group of interface items (kind 31) under a layer key of
// its own, and the program-wide list of layouts that leave the other objects'
// display alone.
// (1) Each layout opened lies 256 layer units below the lowest one open; the
//     first gets 0x7FF10. A layout made a view files itself and its items
//     under 0x80800 instead.
// (2) The layout does not own its items: the dispatcher ends them like every
//     other object. An item that goes takes itself out of the member list.
// (3) The member list keeps the items in the order they were made; the hit
//     test asks it in that order.

#include <cstdint>

#include "collections/List.h"
#include "runtime/RuntimeObject.h"

class InterfaceItem;
class KVIFaceLayout;
class RuntimeObjectTable;

class InterfaceLayoutObject : public TriggeredObject {
public:
    // The layer key the first layout opened lies 256 units below.
    static constexpr uint32_t kBaseLayerKey = 0x80010;
    static constexpr uint32_t kLayerSpacing = 256;

    // Binds the layout as the definition (trigger list 0); null makes a layout
    // without one, which opens and closes nothing.
    explicit InterfaceLayoutObject(KVIFaceLayout* layout);
    ~InterfaceLayoutObject() override;

    int32_t GetKind() const override { return kInterfaceLayoutKind; }
    // Pauses the game items, takes its layer key, hides the other interface
    // kinds unless it is an exception, and makes and posts its enabled items.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    // Shows the other kinds again, ends its items and resumes the game items;
    // no deactivation triggers fire.
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;

    // What the hit test reads.
    uint32_t FixedKey() const override { return fFixedKey; }
    List<RuntimeObject*>* LayoutMembers() override { return &fMembers; }

    KVIFaceLayout* Layout() const;
    // Whether the ids of the listed items (made or not) hold the id.
    bool ListsItem(int32_t itemId);
    const List<int32_t>& ItemIds() const { return fItemIds; }
    void AddItemId(int32_t itemId);
    uint32_t BaseKey() const { return fBaseKey; }
    void SetBaseKey(uint32_t key) { fBaseKey = key; }
    void SetFixedKey(uint32_t word) { fFixedKey = word; }
    // Appends the item to the member list; nothing for null.
    void AddMember(RuntimeObject* item);
    // Takes the item out of the member list; answers whether it was there.
    bool RemoveMember(RuntimeObject* item);

private:
    List<RuntimeObject*> fMembers;
    List<int32_t> fItemIds;
    uint32_t fBaseKey = 0;
    uint32_t fFixedKey = 0;
};

// Makes the layout a back group under the carried-layer key: stores the flag
// as its fixed-key word and files its shown items under 0x80800 plus their
// layer byte at once.
void SetLayoutAsView(InterfaceLayoutObject& layout, uint32_t flag);
// Files a shown item under the base key plus its layer byte, taking its
// element off the screen and putting it back under the new key.
void RekeyLayoutItem(InterfaceItem& item, uint32_t baseKey);

// The layouts whose opening and closing leave the other interface kinds
// shown as they are. Empty at program start.
bool IsItemListException(int32_t layoutId);
void AddItemListException(int32_t layoutId);
void ClearItemListExceptions();

// Pauses (1) or resumes (0) the game items: the first view object, then every
// live character, explorable area, navigation link and hotspot button.
void ForEachItem(RuntimeObjectTable& table, int32_t value, EventQueue& queue);
