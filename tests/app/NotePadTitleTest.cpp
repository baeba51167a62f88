// The notepad on the test title, driven by its callouts by name: the title
// has its first three days, each with its key note and a note of its own;
// the pages list the texts of the collected notes, and a day the title lacks
// ends the readable pages.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "content/KVAction.h"
#include "game/CalloutTable.h"
#include "gadgets/NotePad.h"
#include "media/TextListBox.h"
#include "runtime/RuntimeKinds.h"
#include "runtime/RuntimeObjectTable.h"
#include "tests/app/GameLogicTitleFixture.h"

namespace KESTRO_UNITY_ID {

using Lines = std::vector<std::string>;

class NotePadTitleTest : public GameLogicTitleFixture {
protected:
    void TearDown() override
    {
        NotePad::Release();
        GameLogicTitleFixture::TearDown();
    }

    // Runs the callout with integer arguments, then the queue.
    void Run(const char* name, std::initializer_list<int32_t> arguments = {})
    {
        ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
        action->SetKind(KVAction::kCallout);
        action->SetFunctionName(String(name));
        action->SetArgumentCount(static_cast<uint32_t>(arguments.size()));
        uint32_t index = 0;
        for (const int32_t argument : arguments) action->SetArgument(index++, Operand(argument, Operand::kInteger));
        DispatchCallout(action.Get(), fApplication->RunQueue());
        fApplication->ProcessEventQueue();
    }

    static Lines Page()
    {
        Lines lines;
        TextListBox* const list = MainScrollList();
        if (list == nullptr) return lines;
        for (uint32_t index = 0; index < list->LineCount(); ++index) {
            const String text = list->TextAt(static_cast<int32_t>(index));
            lines.emplace_back(text.CharPtr(0), text.Length());
        }
        return lines;
    }
};

TEST_F(NotePadTitleTest, PagesListTheCollectedNotesTextsDayByDay)
{
    Run("NotePadInit");
    EXPECT_EQ(NotePad::PageCount(), 1);
    EXPECT_EQ(Page(), Lines{});
    ASSERT_NE(fApplication->RuntimeObjects()->FirstOfKind32(), nullptr) << "the page's list is on the screen";

    Run("EnablePDANote", {63249});
    Run("NotePadInit");
    EXPECT_EQ(NotePad::PageCount(), 1);
    EXPECT_EQ(Page(), Lines{"The harbour master keeps the lamp log."});

    Run("EnablePDANote", {63273});
    EXPECT_EQ(NotePad::PageCount(), 2);
    Run("NoteFlipDay", {NotePad::kForward});
    EXPECT_EQ(NotePad::CurrentPage(), 1);
    EXPECT_EQ(Page(), Lines{"The keeper was seen at the pier at dusk."});
}

TEST_F(NotePadTitleTest, AllNotesMakeTheTitlesThreeDaysReadable)
{
    Run("EnableAllNotes");
    Run("NotePadInit");
    EXPECT_EQ(NotePad::PageCount(), 3) << "the fourth day is not in the title";
    for (int turn = 0; turn < 3; ++turn) Run("NoteFlipDay", {NotePad::kForward});
    EXPECT_EQ(NotePad::CurrentPage(), 2);
    EXPECT_EQ(NotePad::PdaPageWord(), 45346);
    // In the notes record's order, ascending ids: the title numbers the own
    // note after the fixed ids given before it.
    EXPECT_EQ(Page(), (Lines{"The log has a page torn out.", "The torn page was found in the kiosk.",
                             "The ink on the page is fresh.", "Boats left before the storm."}));
}

}  // namespace KESTRO_UNITY_ID
