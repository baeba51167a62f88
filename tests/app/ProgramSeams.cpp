// Every seam of the program's layers (a table of functions, a service object,
// an installer, a setter that takes a function), read while the program runs
// as kestro assembles it: RunHeadless on the test title, read between
// start-up and the game loop, and what only a game installs once the new
// game is open. Each holds the program's own: not an empty function, a null
// service or a default that does nothing.
// (1) The rows of a table tile its bytes, so a member added to a table
//     without a row here fails.
// (2) Every table, installer and function setter that the headers declare
//     has a row, so a seam added without a row fails.
// A suite of its own (one ctest entry): a seam that the program leaves empty
// fails here without failing the suites that test what the seam reaches.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "app/Application.h"
#include "app/GameFlow.h"
#include "app/HotspotChanges.h"
#include "app/IntroMovies.h"
#include "content/EnabledQuery.h"
#include "content/ReferenceMaintenance.h"
#include "core/CoreEnvironment.h"
#include "core/String.h"
#include "core/Surface.h"
#include "gadgets/GadgetScreenServices.h"
#include "game/GameLogicSession.h"
#include "game/PlayerPreferences.h"
#include "game/SaveLoadScreen.h"
#include "host/headless/HeadlessHost.h"
#include "host/headless/InputScript.h"
#include "platform/QuickTime.h"
#include "platform/QuickTimeMovies.h"
#include "platform/Window.h"
#include "program/Entry.h"
#include "program/ScriptPlayer.h"
#include "runtime/ActionRunner.h"
#include "runtime/CalloutServices.h"
#include "runtime/GadgetServices.h"
#include "runtime/GameControl.h"
#include "runtime/MainMenuScreen.h"
#include "runtime/RegisteredAssets.h"
#include "runtime/RuntimeContext.h"
#include "runtime/TextEntryServices.h"
#include "screens/EnabledTable.h"
#include "screens/GameMessages.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"
#include "tests/TempFolder.h"
#include "tests/app/AppFixture.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;
using kestro::host::HeadlessHost;

// What a seam holds while the program runs.
enum class Holds {
    kProgramOwn,    // the program's assembly fills it
    kRealFallback,  // may stay empty: empty runs the real implementation
    kTestOnly,      // only a test fills it: it observes, the game needs nothing there
    kNested,        // a table of its own, read by its own rows
};

struct Seam {
    // The table, service class, installer or setter as the headers declare
    // it; for a member, the table.
    std::string seam;
    // The member of the table; empty for a whole service.
    std::string member;
    Holds holds = Holds::kProgramOwn;
    // Whether the program filled it; read while the program runs.
    std::function<bool(Application&, HeadlessHost&)> filled;
    // A member's place in its table, for (1).
    size_t offset = 0;
    size_t size = 0;
    size_t align = 1;
    size_t tableSize = 0;
    size_t tableAlign = 1;
    // The declaration that (2) may find instead of the seam's own name (the
    // installer of a service class).
    std::string via;
    // Read once a game runs, not after start-up: what only a game installs.
    bool inGame = false;

    std::string Name() const { return member.empty() ? seam : seam + "::" + member; }
};

void PrintTo(const Seam& seam, std::ostream* out) { *out << seam.Name(); }

// Whether a function, a pointer, an id or every id of a list is there.
template <typename Value>
    requires std::is_constructible_v<bool, const Value&>
bool Filled(const Value& value) {
    return static_cast<bool>(value);
}
template <size_t N>
bool Filled(const std::array<int32_t, N>& values) {
    return std::all_of(values.begin(), values.end(), [](int32_t value) { return value != 0; });
}

// The row of a member of a table that current reads from the running program.
template <typename Table, typename Member>
Seam MemberRow(const char* table, const char* member, Member Table::*pointer, Holds holds,
               const Table& (*current)(Application&),
               std::type_identity_t<std::function<bool(const Member&)>> filled = {}) {
    if constexpr (requires(const Member& value) { Filled(value); }) {
        if (!filled) filled = [](const Member& value) { return Filled(value); };
    }
    const Table probe{};
    Seam row;
    row.seam = table;
    row.member = member;
    row.holds = holds;
    if (filled) {
        row.filled = [current, pointer, filled](Application& application, HeadlessHost&) {
            return filled(current(application).*pointer);
        };
    }
    row.offset = static_cast<size_t>(reinterpret_cast<const char*>(&(probe.*pointer)) -
                                     reinterpret_cast<const char*>(&probe));
    row.size = sizeof(Member);
    row.align = alignof(Member);
    row.tableSize = sizeof(Table);
    row.tableAlign = alignof(Table);
    return row;
}
#define KESTRO_MEMBER(Table, member, holds, current) MemberRow<Table>(#Table, #member, &Table::member, holds, current)

// The row of a whole service, installer or setter.
Seam ServiceRow(const char* seam, const char* via, std::function<bool(Application&, HeadlessHost&)> filled,
                Holds holds = Holds::kProgramOwn, bool inGame = false) {
    Seam row;
    row.seam = seam;
    row.via = via;
    row.holds = holds;
    row.filled = std::move(filled);
    row.inGame = inGame;
    return row;
}

// What an installer holds now, read by installing what it held again.
template <typename Value>
Value Peek(Value (*install)(Value)) {
    const Value held = install(Value{});
    install(held);
    return held;
}

const CalloutServices& Callouts(Application&) { return CurrentCalloutServices(); }
const ActionHooks& Actions(Application&) { return CurrentActionHooks(); }
const MainMenuServices& MainMenu(Application&) { return CurrentMainMenuServices(); }
const ScreenManagerHooks& Screen(Application& application) { return application.ScreenManager()->Hooks(); }
const GameFlowHooks& Flow(Application& application) { return application.FlowHooks(); }
const RuntimeContext& Context(Application&) { return CurrentRuntimeContext(); }
const ViewPartMakers& ViewParts(Application&) { return CurrentRuntimeContext().fViewParts; }
const ConversationMakers& ConversationParts(Application&) { return CurrentRuntimeContext().fConversationParts; }
const HotspotButtons& Buttons(Application& application) { return application.HotspotButtonMakers(); }
const RegisteredAssetIds& Registered(Application&) { return RegisteredAssets(); }

constexpr Holds kOwn = Holds::kProgramOwn;

std::vector<Seam> Seams() {
    std::vector<Seam> rows = {
        KESTRO_MEMBER(CalloutServices, fScrollEmailHeaders, kOwn, Callouts),
        KESTRO_MEMBER(CalloutServices, fShowEmailHeadersAt, kOwn, Callouts),
        KESTRO_MEMBER(CalloutServices, fInitEmailRead, kOwn, Callouts),
        KESTRO_MEMBER(CalloutServices, fMSTextEntryKey, kOwn, Callouts),
        KESTRO_MEMBER(CalloutServices, fMakeMainMenu, kOwn, Callouts),
        KESTRO_MEMBER(CalloutServices, fRunVideoText, kOwn, Callouts),

        KESTRO_MEMBER(ActionHooks, fRunEnableAction, kOwn, Actions),
        KESTRO_MEMBER(ActionHooks, fRunSetView, kOwn, Actions),
        KESTRO_MEMBER(ActionHooks, fDispatchCallout, kOwn, Actions),
        KESTRO_MEMBER(ActionHooks, fMakeAssetPlayer, kOwn, Actions),
        KESTRO_MEMBER(ActionHooks, fStopPlayer, kOwn, Actions),
        KESTRO_MEMBER(ActionHooks, fMakeIcon, kOwn, Actions),
        KESTRO_MEMBER(ActionHooks, fRefreshScreen, kOwn, Actions),

        KESTRO_MEMBER(MainMenuServices, fShiftHeld, kOwn, MainMenu),
        KESTRO_MEMBER(MainMenuServices, fOpenLoadScreen, kOwn, MainMenu),
        KESTRO_MEMBER(MainMenuServices, fLoadFromPrompt, kOwn, MainMenu),
        KESTRO_MEMBER(MainMenuServices, fPreviousGameName, kOwn, MainMenu),
        KESTRO_MEMBER(MainMenuServices, fApplyPreferences, kOwn, MainMenu),
        KESTRO_MEMBER(MainMenuServices, fPushPreferences, kOwn, MainMenu),
        KESTRO_MEMBER(MainMenuServices, fSavedGameExtension, kOwn, MainMenu),
        KESTRO_MEMBER(MainMenuServices, fBuildAsset, Holds::kRealFallback, MainMenu),
        KESTRO_MEMBER(MainMenuServices, fPlaySequence, Holds::kRealFallback, MainMenu),
        KESTRO_MEMBER(MainMenuServices, fHasLayout, Holds::kRealFallback, MainMenu),

        KESTRO_MEMBER(ScreenManagerHooks, fCaptionsOn, kOwn, Screen),
        KESTRO_MEMBER(ScreenManagerHooks, fWorkPending, kOwn, Screen),
        KESTRO_MEMBER(ScreenManagerHooks, fServiceAssetPlayers, kOwn, Screen),
        KESTRO_MEMBER(ScreenManagerHooks, fTransitionsOn, kOwn, Screen),
        KESTRO_MEMBER(ScreenManagerHooks, fLiveEnvironmentsOn, kOwn, Screen),
        KESTRO_MEMBER(ScreenManagerHooks, fWait, kOwn, Screen),
        KESTRO_MEMBER(ScreenManagerHooks, fStrings, kOwn, Screen),
        KESTRO_MEMBER(ScreenManagerHooks, fApplicationCursor, kOwn, Screen),
        KESTRO_MEMBER(ScreenManagerHooks, fRolloverTextOn, kOwn, Screen),
        KESTRO_MEMBER(ScreenManagerHooks, fFlashTime, kOwn, Screen),
        KESTRO_MEMBER(ScreenManagerHooks, fLanguage, kOwn, Screen),
        KESTRO_MEMBER(ScreenManagerHooks, fEffectsSilent, kOwn, Screen),
        KESTRO_MEMBER(ScreenManagerHooks, fSkipIntro, kOwn, Screen),
        KESTRO_MEMBER(ScreenManagerHooks, fInventoryMode, kOwn, Screen),

        KESTRO_MEMBER(GameFlowHooks, fMakeTitleObject, kOwn, Flow),
        KESTRO_MEMBER(GameFlowHooks, fMakeMainMenu, kOwn, Flow),
        KESTRO_MEMBER(GameFlowHooks, fDeleteAllScriptTimers, kOwn, Flow),
        KESTRO_MEMBER(GameFlowHooks, fRequestDisc, Holds::kRealFallback, Flow),

        KESTRO_MEMBER(RuntimeContext, fRuntimeObjects, kOwn, Context),
        KESTRO_MEMBER(RuntimeContext, fGameStateHolder, kOwn, Context),
        KESTRO_MEMBER(RuntimeContext, fPointerPosition, kOwn, Context),
        KESTRO_MEMBER(RuntimeContext, fMediaSettings, kOwn, Context),
        KESTRO_MEMBER(RuntimeContext, fAssetPlayers, kOwn, Context),
        KESTRO_MEMBER(RuntimeContext, fEnabledTable, kOwn, Context),
        KESTRO_MEMBER(RuntimeContext, fScreenManager, kOwn, Context),
        KESTRO_MEMBER(RuntimeContext, fEventHolds, kOwn, Context),
        KESTRO_MEMBER(RuntimeContext, fViewParts, Holds::kNested, Context),
        KESTRO_MEMBER(RuntimeContext, fConversationParts, Holds::kNested, Context),
        KESTRO_MEMBER(RuntimeContext, fClearHotspotChanges, kOwn, Context),
        KESTRO_MEMBER(RuntimeContext, fRemoveHotspotChanges, kOwn, Context),
        KESTRO_MEMBER(RuntimeContext, fTimerHandOver, kOwn, Context),
        KESTRO_MEMBER(RuntimeContext, fCaptionText, kOwn, Context),
        KESTRO_MEMBER(RuntimeContext, fSecondCaptionText, kOwn, Context),
        KESTRO_MEMBER(RuntimeContext, fRunQueue, kOwn, Context),
        KESTRO_MEMBER(RuntimeContext, fAssetCaption, kOwn, Context),
        KESTRO_MEMBER(RuntimeContext, fPreferences, kOwn, Context),
        KESTRO_MEMBER(RuntimeContext, fPhotoImaging, kOwn, Context),
        // Empty waits on the window system; a scripted run plays its input there.
        KESTRO_MEMBER(RuntimeContext, fModalWait, Holds::kRealFallback, Context),
        KESTRO_MEMBER(RuntimeContext, fLanguage, kOwn, Context),
        KESTRO_MEMBER(RuntimeContext, fStrings, kOwn, Context),
        KESTRO_MEMBER(ViewPartMakers, fCharView, kOwn, ViewParts),
        KESTRO_MEMBER(ViewPartMakers, fNav, kOwn, ViewParts),
        KESTRO_MEMBER(ViewPartMakers, fExplorable, kOwn, ViewParts),
        KESTRO_MEMBER(ConversationMakers, fBox, kOwn, ConversationParts),
        KESTRO_MEMBER(ConversationMakers, fTopicItem, kOwn, ConversationParts),

        KESTRO_MEMBER(HotspotButtons, fMake, kOwn, Buttons),
        KESTRO_MEMBER(HotspotButtons, fRecordOf, kOwn, Buttons),

        // The script registers only the second and third words of the gun's.
        MemberRow<RegisteredAssetIds>("RegisteredAssetIds", "fGunAssets", &RegisteredAssetIds::fGunAssets, kOwn,
                                      Registered,
                                      [](const std::array<int32_t, 3>& ids) { return ids[1] != 0 && ids[2] != 0; }),
        KESTRO_MEMBER(RegisteredAssetIds, fFlashlightAsset, kOwn, Registered),
        KESTRO_MEMBER(RegisteredAssetIds, fCameraAssets, kOwn, Registered),
        KESTRO_MEMBER(RegisteredAssetIds, fOverlayAsset, kOwn, Registered),
        KESTRO_MEMBER(RegisteredAssetIds, fBinocularAsset, kOwn, Registered),
    };
    const std::vector<Seam> services = {
        ServiceRow("GadgetServices", "InstallGadgetServices",
                   [](Application&, HeadlessHost&) { return Peek(&InstallGadgetServices) != nullptr; }),
        // The services installed are the game's gadget screens', not another set.
        ServiceRow("GadgetScreenServices", "GadgetScreenServices",
                   [](Application&, HeadlessHost&) {
                       return dynamic_cast<GadgetScreenServices*>(Peek(&InstallGadgetServices)) != nullptr;
                   }),
        ServiceRow("TextEntryServices", "CurrentTextEntryServices",
                   [](Application&, HeadlessHost&) { return &CurrentTextEntryServices() == &TheGameTextEntryServices(); }),
        ServiceRow("SaveLoadScreenServices", "TheSaveLoadScreen",
                   [](Application&, HeadlessHost&) {
                       const SaveLoadScreenServices& services = TheSaveLoadScreen().Services();
                       return typeid(services) == typeid(SaveLoadScreenServices);
                   }),
        ServiceRow("GameSession", "InstallGameSession",
                   [](Application&, HeadlessHost&) {
                       return dynamic_cast<GameLogicSession*>(Peek(&InstallGameSession)) != nullptr;
                   }),
        ServiceRow("RuntimeContext", "InstallRuntimeContext",
                   [](Application& application, HeadlessHost&) {
                       const RuntimeContext* const context = Peek(&InstallRuntimeContext);
                       return context != nullptr && context->fRuntimeObjects == application.RuntimeObjects();
                   }),
        ServiceRow("GameMessageCursor", "InstallGameMessageCursor",
                   [](Application& application, HeadlessHost&) {
                       return Peek(&InstallGameMessageCursor) == application.Cursor();
                   }),
        ServiceRow("MediaService", "UseMediaService",
                   [](Application&, HeadlessHost&) { return Peek(&UseMediaService) != nullptr; }),
        ServiceRow("WindowSystem", "UseWindowSystem",
                   [](Application&, HeadlessHost&) { return WindowSystemInUse() != nullptr; }),
        ServiceRow("MovieAudio", "UseMovieAudio",
                   [](Application&, HeadlessHost& host) { return Peek(&UseMovieAudio) == &host.GetAudio(); }),
        ServiceRow("MovieOpener", "UseMovieOpener",
                   [](Application&, HeadlessHost&) { return Peek(&UseMovieOpener) == &OpenGameMovie; }),
        ServiceRow("StoredTextService", "SetStoredTextService",
                   [](Application&, HeadlessHost&) { return Peek(&SetStoredTextService) != nullptr; }),
        ServiceRow("CoreEnvironment", "SetCoreEnvironment",
                   [](Application&, HeadlessHost&) { return Peek(&SetCoreEnvironment) != nullptr; }),
        ServiceRow("SurfaceKinds", "InstallSurfaceKinds",
                   [](Application&, HeadlessHost&) { return InstalledSurfaceKinds() != nullptr; }),
        // Empty draws with the built-in palettes.
        ServiceRow("PaletteSystem", "SetPaletteSystem", {}, Holds::kRealFallback),
        ServiceRow("ReferenceMaintenance", "InstallReferenceMaintenance",
                   [](Application&, HeadlessHost&) { return Peek(&InstallReferenceMaintenance) != nullptr; }),
        // The enabled table answers for the states once a game loaded it.
        ServiceRow("EnabledStates", "InstallEnabledStates",
                   [](Application& application, HeadlessHost&) {
                       return Peek(&InstallEnabledStates) == application.EnabledTable();
                   },
                   Holds::kProgramOwn, true),
        ServiceRow("Preferences", "SetPreferencesFactory",
                   [](Application& application, HeadlessHost&) {
                       return dynamic_cast<PlayerPreferences*>(application.Settings()) != nullptr;
                   }),
        ServiceRow("IntroSequence", "SetIntro",
                   [](Application& application, HeadlessHost&) {
                       return dynamic_cast<const IntroMovies*>(application.Intro()) != nullptr;
                   }),
        ServiceRow("ContentGuard", "SetContentGuardFactory",
                   [](Application& application, HeadlessHost&) { return application.HeldContentGuard() != nullptr; }),
        ServiceRow("StripSetUp", "SetStripSetUp",
                   [](Application& application, HeadlessHost&) {
                       return Filled(application.ScreenManager()->StripSetUp());
                   }),
        ServiceRow("PanelTextSetUp", "SetPanelTextSetUp",
                   [](Application& application, HeadlessHost&) {
                       return Filled(application.ScreenManager()->PanelTextSetUp());
                   }),
        // Empty waits with the host's own wait; a scripted run plays its
        // input there.
        ServiceRow("ModalWait", "SetModalWait", {}, Holds::kRealFallback),
        ServiceRow("DispatchObserver", "SetDispatchObserver", {}, Holds::kTestOnly),
    };
    rows.insert(rows.end(), services.begin(), services.end());
    return rows;
}

// The headers' seams, by (2): tables of functions named for what they hold,
// installers and setters that answer the service they replace, setters that
// take a function.
std::set<std::string> DeclaredSeams() {
    const std::regex table(R"(\b(?:struct|class)\s+(\w+(?:Services|Hooks|Makers))\s*(?:final\s*)?[:{])");
    const std::regex installer(R"(\b([\w:]+)\s*(\*?)\s*\b((?:Install|Use)\w+)\s*\(\s*\1\s*\2\s*\w*\s*\))");
    const std::regex pointerSetter(R"(\b(\w+)\s*\*\s*(Set\w+)\s*\(\s*\1\s*\*\s*\w*\s*\))");
    const std::regex setter(R"(\bvoid\s+(Set\w+)\s*\(\s*std::function<)");
    std::set<std::string> found;
    // The containers of collections/ hold no seams.
    for (const char* folder :
         {"core", "objectdb", "content", "platform", "graphics", "media", "app", "runtime", "screens", "gadgets", "game"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(KESTRO_SOURCE_DIR) / folder)) {
            if (entry.path().extension() != ".h") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            for (const auto& [pattern, group] : {std::pair{&table, 1}, std::pair{&installer, 3}, std::pair{&pointerSetter, 2},
                                        std::pair{&setter, 1}}) {
                for (auto at = std::sregex_iterator(text.begin(), text.end(), *pattern); at != std::sregex_iterator();
                     ++at) {
                    found.insert((*at)[group].str());
                }
            }
        }
    }
    return found;
}

// The program, run once for every row: what each row's seam held.
class ProgramSeamsTest : public testing::TestWithParam<Seam> {
public:
    static void SetUpTestSuite() {
        fRoot = std::make_unique<TempFolder>("seams");
        std::string error;
        const fs::path* const title = TitleWriter::WrittenTitle(ReadHostFile(kTitleDescription));
        ASSERT_NE(title, nullptr);
        kestro::host::HostPaths paths;
        paths.installFolder = *fRoot / "install";
        paths.userDataFolder = *fRoot / "user";
        paths.desktopFolder = *fRoot / "desktop";
        fs::copy(*title, paths.installFolder, fs::copy_options::recursive);
        for (const char* name : {"KestroE.dll", "KestroT.dll", "KestroC.dll", "KestroS.dll"}) {
            fs::copy_file(fs::path(KESTRO_STRING_LIBRARY_DIR) / name, paths.installFolder / name);
        }
        fs::create_directories(paths.userDataFolder);
        fs::create_directories(paths.desktopFolder);
        HeadlessRun run;
        run.reportBoxes = false;
        run.beforeLoop = [](Application& application, HeadlessHost& host) {
            fStarted = true;
            const std::vector<Seam> seams = Seams();
            for (const Seam& seam : seams) {
                if (seam.filled && !seam.inGame) fFilled[seam.Name()] = seam.filled(application, host);
            }
            // The player clicks the main menu's New game button.
            const auto steps = kestro::host::InputScript::Parse(kNewGameScript);
            ScriptPlayer player(application, host, fRoot->Path());
            std::string why;
            fInGame = steps.has_value() && player.Play(*steps, &why) && IsGameOpen() && gPendingFlowRequest == nullptr;
            for (const Seam& seam : seams) {
                if (seam.filled && seam.inGame && fInGame) fFilled[seam.Name()] = seam.filled(application, host);
            }
            return true;
        };
        fExitCode = RunHeadless(paths, run, &error);
        EXPECT_TRUE(error.empty()) << error;
    }
    static void TearDownTestSuite() {
        fFilled.clear();
        fRoot.reset();
    }

protected:
    // Writes the test title as the application tests do.
    struct TitleWriter : AppFixture {
        using AppFixture::WrittenTitle;
    };

    static inline std::unique_ptr<TempFolder> fRoot;
    static constexpr const char* kNewGameScript = "wait 3000\nmove 500 95\npress\nrelease\nwait 1000\n";
    static inline bool fStarted = false;
    static inline bool fInGame = false;
    static inline int fExitCode = -1;
    static inline std::map<std::string, bool> fFilled;
};

TEST_P(ProgramSeamsTest, HoldsTheProgramsOwn) {
    const Seam& seam = GetParam();
    ASSERT_TRUE(fStarted) << "start-up did not reach the game loop";
    EXPECT_EQ(fExitCode, 0);
    if (seam.holds != Holds::kProgramOwn) return;
    if (seam.inGame) {
        ASSERT_TRUE(fInGame) << "the new game did not open";
    }
    ASSERT_TRUE(fFilled.contains(seam.Name())) << seam.Name() << " has no check";
    EXPECT_TRUE(fFilled[seam.Name()]) << seam.Name() << " is empty or holds a default that does nothing";
}

INSTANTIATE_TEST_SUITE_P(EverySeam, ProgramSeamsTest, testing::ValuesIn(Seams()),
                         [](const testing::TestParamInfo<Seam>& info) {
                             std::string name = info.param.Name();
                             if (const size_t at = name.find("::"); at != std::string::npos) name.replace(at, 2, "_");
                             return name;
                         });

// (1): each table's member rows, in the order of their offsets, leave no
// byte of the table uncovered but the padding that alignment puts there.
TEST(ProgramSeamsCover, EveryMemberOfEveryTable) {
    std::map<std::string, std::vector<Seam>> tables;
    for (const Seam& seam : Seams()) {
        if (!seam.member.empty()) tables[seam.seam].push_back(seam);
    }
    for (auto& [table, members] : tables) {
        std::sort(members.begin(), members.end(), [](const Seam& a, const Seam& b) { return a.offset < b.offset; });
        const auto alignUp = [](size_t at, size_t align) { return (at + align - 1) / align * align; };
        size_t end = 0;
        for (const Seam& member : members) {
            EXPECT_EQ(member.offset, alignUp(end, member.align))
                << table << " has a member without a row before " << member.member;
            end = member.offset + member.size;
        }
        EXPECT_EQ(alignUp(end, members.front().tableAlign), members.front().tableSize)
            << table << " has a member without a row after " << members.back().member;
    }
}

// (2): a seam a header declares and no row reads.
TEST(ProgramSeamsCover, EverySeamTheHeadersDeclare) {
    std::set<std::string> rowed;
    for (const Seam& seam : Seams()) {
        rowed.insert(seam.seam);
        rowed.insert(seam.via);
    }
    const std::set<std::string> declared = DeclaredSeams();
    ASSERT_TRUE(declared.contains("CalloutServices")) << "the headers were not read";
    for (const std::string& name : declared) {
        EXPECT_TRUE(rowed.contains(name)) << name << " is declared and has no row here";
    }
}

}  // namespace KESTRO_UNITY_ID
