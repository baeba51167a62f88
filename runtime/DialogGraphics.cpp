// The dialog graphics table: made once from its seven picture assets, kept
// for the whole run and deleted at shut-down.
#include "runtime/DialogGraphics.h"

#include <array>
#include <iterator>

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "core/Color.h"
#include "core/Font.h"
#include "core/LayoutConstants.h"
#include "core/MessageBox.h"
#include "core/Paint.h"
#include "core/ResourceModule.h"
#include "media/AssetPlaying.h"
#include "media/DisplayElement.h"
#include "media/ElementEntry.h"
#include "media/TextListBox.h"
#include "runtime/RuntimeContext.h"
#include "runtime/TopicItem.h"
#include "screens/GameMessages.h"
#include "screens/ScreenManager.h"

namespace {

// The table is indexed by the picture number itself, so the highest number, 10, needs eleven
// slots. Slots 0, 1, 2 and 5 belong to no picture and stay null.
constexpr int32_t kDialogGraphicSlots = 11;
constexpr uint32_t kDialogGraphicsMessage = 15;
constexpr int32_t kBlendedGraphics[] = {3, 4};
constexpr int32_t kTopicFontSize = 12;
// The flag word the topic lists carry; the main scrolling list carries 0.
constexpr int32_t kTopicListFlagWord = 1;
// The raised topics' text colour.
constexpr Color kRaisedTopicsText(46, 107, 140);

std::array<DisplayElement*, kDialogGraphicSlots>& DialogGraphicsTable()
{
    static std::array<DisplayElement*, kDialogGraphicSlots> table{};
    return table;
}

}  // namespace

// Works in two passes: every asset reference is found before the first picture is made, so a
// missing reference fails with the table untouched. A picture that fails in the second pass leaves
// the earlier ones in their slots.
bool LoadDialogGraphics(const MediaSettings& settings, AssetPlayers& players, const DialogGraphicsFailure& failed)
{
    constexpr size_t count = std::size(kDialogGraphicAssets);
    std::array<ObjectRef<KVAssetRef>, count> assets;
    for (size_t at = 0; at < count; ++at) {
        assets[at] = FindContent<KVAssetRef>(kDialogGraphicAssets[at]);
        if (assets[at].IsNull()) {
            if (failed) failed(String("dialog graphics"));
            return false;
        }
    }
    auto& table = DialogGraphicsTable();
    for (size_t at = 0; at < count; ++at) {
        DisplayElement*& slot = table[kDialogGraphicNumbers[at]];
        // A filled slot is kept, so a call after a partial failure makes just the missing pictures
        // and no element is overwritten and lost.
        if (slot != nullptr) continue;
        slot = PlayAssetSimple(settings, players, assets[at].Get(), false);
        if (slot == nullptr) {
            if (failed) failed(assets[at]->GetFileName());
            return false;
        }
    }
    // Each numbered slot is filled by now, so 3 and 4 need no null test. This also runs when
    // nothing new was made and then sets both fills again.
    for (const int32_t number : kBlendedGraphics) table[number]->SetFill(Paint(true));
    return true;
}

bool LoadDialogGraphics(bool* told)
{
    if (told != nullptr) *told = false;
    const RuntimeContext& context = CurrentRuntimeContext();
    // Here told stays false, which leaves it to the caller to report the failure.
    if (context.fMediaSettings == nullptr || context.fAssetPlayers == nullptr) return false;
    return LoadDialogGraphics(*context.fMediaSettings, *context.fAssetPlayers, [&context, told](const String& name) {
        if (!context.fStrings) return;
        ShowNumberedMessage(context.fStrings(), kDialogGraphicsMessage, MB_OK, name);
        if (told != nullptr) *told = true;
    });
}

// Null has two meanings here: a number outside 0 to 10, or a slot with no picture in it, such as 5
// or any slot before loading.
DisplayElement* DialogGraphic(int32_t number)
{
    if (number < 0 || number >= kDialogGraphicSlots) return nullptr;
    return DialogGraphicsTable()[number];
}

DisplayElement* GetDialogGraphic8() { return DialogGraphic(8); }

DisplayElement* SharedPanelElement() { return DialogGraphic(3); }

DisplayElement* SecondPanelElement() { return DialogGraphic(4); }

void DeleteDialogGraphics()
{
    // The topic lists outlive the run's graphics: they let go of them, and
    // of their lines, before the graphics go.
    for (TextListBox* const list : {NewTopicsList(), RaisedTopicsList()}) {
        list->DeleteAll();
        list->SetBackground(ElementEntry());
        list->SetScrollBar(nullptr, Point(), nullptr);
        list->SetArrows(nullptr, Point(), nullptr, Point(), nullptr, nullptr);
    }
    // The slots are set to null so that lookups give null again and a later load makes new
    // pictures instead of keeping deleted ones.
    for (DisplayElement*& graphic : DialogGraphicsTable()) {
        delete graphic;
        graphic = nullptr;
    }
}

bool SetupPanelTextGroups(ScreenManager& screen)
{
    bool told = false;
    if (!LoadDialogGraphics(&told)) {
        // The load shows no message of its own when the context lacks settings, players or
        // strings; the screen's message then covers it, so the player sees one message.
        if (!told) screen.ShowSetUpFailure();
        return false;
    }
    // Both pictures can be used without a test because the load returned true.
    screen.SetBoxGraphicFrames(DialogGraphic(3)->GetBounds(), DialogGraphic(6)->GetBounds());
    Font font;
    // The font is set before either list is touched, so a failure leaves both lists as they were,
    // though the graphics stay loaded.
    if (!font.SetKind(Font::kCourierNewKind, kTopicFontSize, false, false, 0)) {
        screen.ShowSetUpFailure();
        return false;
    }
    struct TopicListLook {
        TextListBox* fList;
        Color fText;
        Color fSecond;
    };
    const TopicListLook looks[] = {{NewTopicsList(), kBoxTextGrey, Color::FromStandard(0)},
                                   {RaisedTopicsList(), kRaisedTopicsText, kBoxTextBlue}};
    for (const TopicListLook& look : looks) {
        look.fList->SetFont(font);
        look.fList->SetAlignment(0);
        look.fList->SetSortComparison(nullptr);
        // The two highlight colours are read back from the list and passed in again, so just the
        // text and second colours change.
        look.fList->SetColors(look.fText, look.fSecond, look.fList->HighlightTextColor(),
                              look.fList->HighlightBackgroundColor());
        look.fList->SetFlagWord(kTopicListFlagWord);
    }
    return true;
}
