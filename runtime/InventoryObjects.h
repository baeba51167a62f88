#pragma once

// The inventory's runtime objects: one list object (kind 16) per enabled
// inventory icon, the icon in the player's hand with its cursor object, the
// inventory-shown word, and the current-inventory variable: the script
// variable whose change from the value cached at its registration the state
// triggers answer to.
// (1) The variable is held in a slot of RegisteredVariables; the held icon
//     with one count from its registration until the next one or
//     ReleaseInventoryStatics; the cached value is the one the variable held
//     at its registration.
// (2) The inventory preference 'V' keeps the items in view whenever the
//     inventory is; any other letter shows them only on demand.
// (3) A new item shown while the inventory panel is closed opens the panel
//     empty, shows the item 500 ms later and closes the panel 1000 ms after
//     that, through two wait records of the timer hand-over.

#include <cstdint>

#include "runtime/IconObject.h"

class EventQueue;
class KVInventory;
class KVVariable;

class InventoryListObject : public IconObject {
public:
    explicit InventoryListObject(KVInventory* definition);
    ~InventoryListObject() override = default;

    int32_t GetKind() const override { return kInventoryItemKind; }
    // Picks the icon up unless it is already the held icon.
    void OnMouseClick(ScreenEvent& event, EventQueue& queue) override;
    void OnDoubleClick(ScreenEvent& event, EventQueue& queue) override;
    // Highlights the held icon's object after the family's roll.
    void OnRoll(ScreenEvent& event, EventQueue& queue) override;
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;

    // The live inventory panel (kind 17), or null.
    RuntimeObject* GetContainer() override;
};

// The object id of the inventory item that rebuilds the whole row.
inline constexpr int32_t kInventoryResetItemId = 17451;

// Makes the list objects of enabled inventory icons that no live object
// stands for, once some list object lives.
void RefreshInventoryObjects(EventQueue& queue);

// Whether the player's inventory preference is 'V'.
bool InventoryModeKeepsItemsInView();

// Records the inventory-shown word and shows or hides the live list objects
// by it; without a queue the screen manager shows or hides them at once.
void SetInventoryShown(int32_t value, EventQueue* queue);
int32_t InventoryShownValue();
void SetInventoryShownValue(int32_t value);

// Makes icon the held icon and swaps the cursor object when the cursor
// changes.
void SetHeldIcon(KVInventory* icon, EventQueue& queue);
KVInventory* GetHeldIcon();
// Shows (show nonzero) or hides the pointer of an object whose clicks the
// script answers by the item in use: with item 9 in use the screen takes its
// alternate system pointer and the cursor object without cursor goes with
// it; otherwise the held icon's cursor. Nothing when no icon is held or it
// names no cursor.
void ShowHeldIconPointer(int32_t show, EventQueue& queue);

// Adds a new list object for an enabled icon to the inventory panel: item
// 17451 rebuilds the row instead; in an open panel it shows at once, else
// the timed show runs. Nothing without object or panel.
void AddInventoryObject(RuntimeObject* object, RuntimeObject* panel, EventQueue& queue);
// Puts the held icon back, takes down every list object, posts object and a
// new list object for every enabled icon but item 17451.
void ResetInventory(RuntimeObject* object, RuntimeObject* panel, EventQueue& queue);

// Holds variable (null: none) instead of the one held before and caches its
// current value.
void RegisterCurrentInventoryVariable(KVVariable* variable);
KVVariable* CurrentInventoryVariable();
// The variable's value when one of type Integer is held; else the cached one.
int32_t GetCurrentInventoryValue();
// Whether that value differs from the cached one.
bool CurrentInventoryChanged();
// Writes the value into the held variable as an Integer; nothing without one.
void SetCurrentInventoryValue(int32_t value);
// The value cached when the variable was registered.
int32_t CachedInventoryValue();

// Lets go of the held icon.
void ReleaseInventoryStatics();
