#pragma once

#include <cstdint>

// The kind codes that live runtime objects answer, and the two codes that
// stand for no kind and for every kind. The runtime object table keeps one
// list per code from 0 to 38.
enum RuntimeKind : int32_t {
    kTitleKind = 0,
    kNodeKind = 1,
    kLocationKind = 2,
    kViewPointKind = 3,
    kViewKind = 4,
    kNavKind = 5,
    kCharacterKind = 6,
    kConversationBoxKind = 7,
    kTopicItemKind = 8,
    kAssetSequenceKind = 9,
    kGameStateHolderKind = 10,
    kCarriedItemKind = 11,
    kIdeaIconKind = 12,
    kUpperGadgetPanelKind = 13,
    kActionIconKind = 14,
    kEmotionIconKind = 15,
    kInventoryItemKind = 16,
    kLowerGadgetPanelKind = 17,
    kEvidenceIconKind = 18,
    kEvidenceKitPanelKind = 19,
    kExplorableAreaKind = 20,
    kCursorObjectKind = 21,
    kCharacterAssetKind = 22,
    kActionRunnerKind = 23,
    kRectangleKind = 24,
    kMainMenuKind = 25,
    kMenuCornerButtonKind = 26,
    kAssetPlayerKind = 27,
    kMediaObjectKind = 28,
    kHotspotButtonKind = 29,
    kInterfaceLayoutKind = 30,
    kInterfaceItemKind = 31,
    kHeldListKind = 32,
    kPhotoKind = 33,
    kHintIconKind = 34,
    kTextObjectKind = 35,
    kCaptionTextObjectKind = 36,
    kKitZoomPanelKind = 37,
    kFlashTextKind = 38,
};

inline constexpr int32_t kRuntimeKindCount = 39;
// The rolled kind while the pointer is over no object.
inline constexpr int32_t kNoRuntimeKind = 40;
// Names every column of a row of the event hold table.
inline constexpr int32_t kEveryRuntimeKind = 41;

inline constexpr bool IsRuntimeKind(int32_t kind) { return kind >= 0 && kind < kRuntimeKindCount; }
