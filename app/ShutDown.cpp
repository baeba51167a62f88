// Shut-down: undoes what start-up reached, and writes the final report.
// (1) The report replaces "FinalReport.txt" whole, through a temporary beside
//     it: a reader finds the old report or the new one, and a link standing
//     in its place is replaced, never written through.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "content/KVAssetRef.h"
#include "core/Font.h"
#include "host/FileSystem.h"
#include "host/Host.h"
#include "host/SettingsStore.h"
#include "host/gdi/DeviceContext.h"
#include "media/MediaFileCache.h"
#include "media/MovieCache.h"
#include "media/TextListBox.h"
#include "objectdb/base/FailureFrame.h"
#include "platform/FileAccess.h"
#include "platform/Settings.h"
#include "runtime/AddressPages.h"
#include "runtime/CursorAssetIds.h"
#include "runtime/DialogGraphics.h"
#include "runtime/GameControl.h"
#include "runtime/HintState.h"
#include "runtime/InterfaceLayoutObject.h"
#include "runtime/InventoryObjects.h"
#include "runtime/JournalPages.h"
#include "runtime/PhoneLogic.h"
#include "runtime/PreferenceCallouts.h"
#include "runtime/RegisteredAssets.h"
#include "runtime/RegisteredVariables.h"

namespace {

constexpr int32_t kReportAssetId = 84304;
constexpr const char* kReportName = "FinalReport.txt";
constexpr const char* kReportTemporaryName = "FinalReport.tmp";

}  // namespace

void Application::ExitInstance() {
    fUndone.clear();
    auto undo = [this](const char* name) { fUndone.emplace_back(name); };
    // Nothing is drawn from here on; the player keeps the last picture until
    // the window goes.
    if (fScreenManager != nullptr) fScreenManager->BeginTearDown();
    if (fFontSmoothingSaved) {
        kestro::host::DeviceContext::SetTextSmoothing(fFontSmoothing != 0);
        fFontSmoothingSaved = false;
        undo("RestoreFontSmoothing");
    }
    bool removedFonts = false;
    for (size_t i = 0; i < kFontFiles.size(); ++i) {
        if (!fFontsAdded[i]) continue;
        RemoveFontFile(String(kFontFiles[i]));
        fFontsAdded[i] = false;
        removedFonts = true;
    }
    if (removedFonts) undo("RemoveFonts");
    if (fPreferences != nullptr && fPreferences->ChangeMode() == Preferences::kChanged) {
        fPreferences->SavePreferences();
        undo("SavePreferences");
    }
    if (fWriteFinalReport != 0 && fDatabase != nullptr && fDatabase->IsContentOpen()) {
        WriteFinalReport();
        undo("WriteFinalReport");
    }
    // Live objects hold their definitions: they end before the stores close.
    EndLiveObjects();
    ReleaseStoredStatics();
    if (fDatabasesOpening) undo("ReleaseStoredObjects");
    if (fDatabasesOpening) {
        CloseDatabases();
        fDatabasesOpening = false;
        undo("CloseDatabases");
    }
    if (fScreenManager != nullptr) {
        if (fRuntimeObjects != nullptr) fRuntimeObjects->SetConversationBoxAreas(nullptr);
        fScreenManager->Shutdown();
        DeleteDialogGraphics();
        undo("ShutDownScreens");
    }
    if (fManagersCreated) {
        DeleteManagers();
        undo("DeleteManagers");
    }
    // Whatever became of the lock, the working copy this instance made goes
    // with it; one it never made may be another running instance's.
    if (fOwnsWorkingCopy) {
        Path temp;
        TempGamePath(temp);
        RemoveFile(temp);
        fOwnsWorkingCopy = false;
        undo("DeleteTempGame");
    }
    if (fManagersCreated) {
        ClearCursorAssetIds();
        ClearItemListExceptions();
        if (MainScrollList() == fMainScrollList.get()) SetMainScrollList(nullptr);
        fMainScrollList.reset();
        fManagersCreated = false;
        undo("ReleaseStatics");
    }
    if (fInstanceLock != nullptr) {
        ReleaseInstanceLock();
        undo("ReleaseInstance");
    }
}

void Application::ReleaseStoredStatics() {
    // Every static that holds a stored object, in one step before the stores
    // close: a store's close releases its loaded objects.
    if (fPreferences != nullptr) fPreferences->BindVariable(nullptr);
    TheRegisteredVariables().Release();
    ReleaseOptionsClickSound();
    ClearJournalEntries();
    ClearAddressPages();
    ReleaseJournalFont();
    ResetHints();
    ReleaseRegisteredAssets();
    ReleaseInventoryStatics();
    PhoneReleaseBook();
    PhoneResetKeptState();
    PhoneReleaseTones();
    PhoneReleaseFont();
    if (fSession != nullptr) fSession->ReleaseStoredStatics();
    // The shared movies and media files go before the media service does.
    TheMovieCache().ReleaseUnused();
    ClearMediaFileCache();
}

void Application::EndLiveObjects() {
    std::vector<RuntimeObject*> ending;
    auto end = [&ending](RuntimeObject* object) {
        if (object != nullptr && std::find(ending.begin(), ending.end(), object) == ending.end()) {
            ending.push_back(object);
        }
    };
    if (fRuntimeObjects != nullptr) {
        for (int32_t kind = 0; kind < kRuntimeKindCount; ++kind) {
            for (RuntimeObject* const object : fRuntimeObjects->Snapshot(kind)) {
                fRuntimeObjects->Remove(object);
                end(object);
            }
        }
    }
    // An object posted for its first activation or show belongs to no one
    // else until the dispatcher registers it.
    for (EventQueue* const queue : {&fEventQueue, &fPendingInput}) {
        for (uint32_t index = 0; index < queue->Count(); ++index) {
            ScreenEvent* const event = queue->EventAt(static_cast<int32_t>(index));
            if (event == nullptr || event->IsHandled()) continue;
            if (event->GetKind() == kActivationEvent || event->GetKind() == kShowEvent) end(event->GetTarget());
        }
        queue->DeleteAll();
    }
    for (RuntimeObject* const object : ending) object->Destroy();
    // So do the objects made for events that still wait for a timer or a
    // disc.
    fTimerHandOver.DropWaitRecords();
    ClearDiscRequest();
}

void Application::ReadReportSetting() {
    using kestro::host::SettingsValueType;
    const String section(kReportSection);
    const std::string key = GetSettings().OpenSectionKey(::Settings::kUserScope, section, 0);
    if (key.empty()) return;
    const std::optional<kestro::host::SettingsValue> value =
        fHost.GetSettings().QueryValue(kestro::host::SettingsRoot::CurrentUser, key, kReportSetting);
    if (!value) return;
    // The store keeps a number as its four bytes.
    if (value->type == SettingsValueType::Number && value->data.size() == 4) {
        const bool on = value->data[0] != 0 || value->data[1] != 0 || value->data[2] != 0 || value->data[3] != 0;
        SetWriteFinalReport(on ? 1 : 0);
        return;
    }
    const char* const type = value->type == SettingsValueType::Text ? "text" : "bytes";
    std::fprintf(stderr,
                 "kestro: the setting \"%s\" in [HKEY_CURRENT_USER\\%s] is %s, not a number; no final report is "
                 "written (\"%s\"=number:1 asks for one, number:0 for none)\n",
                 kReportSetting, key.c_str(), type, kReportSetting);
    SetWriteFinalReport(0);
}

void Application::WriteFinalReport() {
    ObjectRef<KVAssetRef> asset;
    CNeoFailure::Try([&] { asset = FindContent<KVAssetRef>(kReportAssetId, fDatabase.get()); });
    if (asset == nullptr || fMediaSettings == nullptr) return;
    const String desktop = Path::DesktopFolder();
    if (desktop.IsEmpty()) return;
    SafeString text;
    GetAssetText(text, *fMediaSettings, Players(), asset.Get(), 0);

    kestro::host::FileSystem& files = fHost.GetFiles();
    const std::string folder = desktop.Text();
    const std::string temporary = folder + kReportTemporaryName;
    const std::string target = folder + kReportName;
    // A temporary left by an earlier run that stopped half-way.
    files.Delete(temporary);
    std::unique_ptr<kestro::host::File> file = files.Open(temporary, kestro::host::FileMode::CreateNew);
    if (file == nullptr) return;
    const size_t length = text.Length();
    const bool written = file->Write(text.Text(), length) == length && file->Flush();
    file.reset();
    if (!written || files.Replace(temporary, target) != kestro::host::FileError::None) files.Delete(temporary);
}
