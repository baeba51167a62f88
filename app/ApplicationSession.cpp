// The running application as leaving a game sees it.
#include "app/ApplicationSession.h"

#include "app/Application.h"
#include "core/MessageBox.h"
#include "platform/Screen.h"
#include "runtime/SavedGameDialogs.h"
#include "screens/ChoiceBox.h"
#include "screens/GameMessages.h"

// The database is asked for its path only while a state is open in it. With no database or no open
// state the path stays empty, so callers must expect an empty path.
Path ApplicationSession::SavedStatePath() {
    Path path;
    GameDatabase* const database = fApplication.Database();
    if (database != nullptr && database->IsStateOpen()) database->StatePath(path);
    return path;
}

Path ApplicationSession::DefaultGamePath() {
    Path path;
    fApplication.GetSavedGamePath(path);
    return path;
}

char ApplicationSession::SaveOnExitPreference() {
    // With no settings the answer is the null character, which a caller can tell apart from a
    // stored letter code such as 'A'.
    return fApplication.Settings() != nullptr ? fApplication.Settings()->SaveGameOnExit() : '\0';
}

bool ApplicationSession::AutoRewind() {
    return fApplication.Settings() != nullptr && fApplication.Settings()->AutoRewind();
}

// Two stores can hold changes, the state store of an open database and the enabled table. Either
// one is enough, and one that is absent counts as unchanged.
bool ApplicationSession::HasUnsavedChanges() {
    GameDatabase* const database = fApplication.Database();
    if (database != nullptr && database->IsStateOpen() && database->StateStore().IsDirty()) return true;
    return fApplication.EnabledTable() != nullptr && fApplication.EnabledTable()->HasChanges();
}

SafeString ApplicationSession::AskSaveFileName() { return SaveGameFileDialog(); }

// Questions and advice go in the game's choice box; a title without the
// box's pictures has them in a message box.
bool ApplicationSession::Ask(uint32_t message) {
    const SafeString question = GameMessageText(fApplication.Strings(), message);
    ChoiceBox box(question);
    const bool yes = box.AskYesNo();
    // WasShown is read after AskYesNo has run. An answer from a box that never appeared is
    // dropped, and the message box asks the same question instead.
    return box.WasShown() ? yes : AskGameQuestion(question);
}

void ApplicationSession::Tell(uint32_t message) {
    const SafeString text = GameMessageText(fApplication.Strings(), message);
    ChoiceBox box(text);
    box.Run(kTellButton, ChoiceBox::kNoChoice, ChoiceBox::kNoChoice);
    if (!box.WasShown()) ShowGameMessage(text, MB_OK);
}

int32_t ApplicationSession::DisplayDepth() { return ::Screen().GetDepth(); }

void ApplicationSession::SyncLayers() {
    if (fApplication.ScreenManager() != nullptr) fApplication.ScreenManager()->SyncLayers();
}

// The two steps are independent: without a screen manager the view object is still suspended, and
// without runtime objects the view stage is still reset.
void ApplicationSession::StopView() {
    if (fApplication.ScreenManager() != nullptr) fApplication.ScreenManager()->ResetViewStage();
    if (fApplication.RuntimeObjects() == nullptr) return;
    if (RuntimeObject* const view = fApplication.RuntimeObjects()->FirstOfKind4()) view->MarkSuspended();
}
