// The suicide note page.
#include "game/SuicideNote.h"

#include "content/KVAction.h"
#include "core/Color.h"
#include "core/Font.h"
#include "core/RandomGenerator.h"
#include "runtime/InterfaceItemOperations.h"

void ShowSuicideNote(const EventParamRef& param, EventQueue& queue, const KVAction& action)
{
    const KVTrigger* const trigger = action.GetTrigger();
    // The item id is read through the trigger, so this test has to come before
    // GetTriggerEventValue.
    if (trigger == nullptr) return;
    const int32_t itemId = GetTriggerEventValue(param, trigger);
    // The upper bound is the last index, 2 for the three assets, so the pick indexes the array
    // directly.
    const int32_t pick = RandomGenerator(0, static_cast<int32_t>(kSuicideNoteAssets.size()) - 1).Next();
    Font font;
    font.Create(String(kSuicideNoteFace), kSuicideNoteSize, false, false, 0);
    ShowAssetInNamedObject(itemId, kSuicideNoteAssets[static_cast<size_t>(pick)], queue,
                           Color::FromStandard(Color::kBlack), font, 0, 1, 1);
}
