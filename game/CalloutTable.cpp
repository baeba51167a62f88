// The callout table: every name the script may call, in ascending byte order,
// and the lookup and dispatch over it.

#include "game/CalloutTable.h"

#include <cstdio>

#include "content/KVAction.h"
#include "gadgets/EmailHeaders.h"
#include "gadgets/MediaSearchScreen.h"
#include "game/Callouts.h"
#include "objectdb/base/FailureFrame.h"
#include "runtime/ActionRunner.h"
#include "screens/TypedDateLine.h"

namespace {

// Ascending byte order: an upper-case letter sorts before every lower-case one.
constexpr std::array<CalloutEntry, kCalloutCount> kCalloutTable{{
    {"AddIFLExcept", &callouts::AddIFLExcept},
    {"AddrSelPDA", &callouts::AddrSelPDA},
    {"AddrSelected", &callouts::AddrSelected},
    {"AlienBlast", &callouts::AlienBlast},
    {"AudioInit", &callouts::AudioInit},
    {"BibleFlip", &callouts::BibleFlip},
    {"BibleInit", &callouts::BibleInit},
    {"BreakPoint", &callouts::BreakPoint},
    {"CharTeleport", &callouts::CharTeleport},
    {"ClearIFLExcept", &callouts::ClearIFLExcept},
    {"ClearLBoxTint", &callouts::ClearLBoxTint},
    {"ClearVYList", &callouts::ClearVYList},
    {"CreateAddrList", &callouts::CreateAddrList},
    {"DeselectInv", &callouts::DeselectInv},
    {"DispEvIcons", &callouts::DispEvIcons},
    {"DisplayAddrs", &callouts::DisplayAddrs},
    {"DisplayDBox", &callouts::DisplayDBox},
    {"DisplayInBox", &callouts::DisplayInBox},
    {"DoActionList", &callouts::DoActionList},
    {"DoActionListID", &callouts::DoActionListID},
    {"DoSmolShootout", &callouts::DoSmolShootout},
    {"DrawGunTolve", &callouts::DrawGunTolve},
    {"EmailDelete", &callouts::EmailDelete},
    {"EmailFlushMess", &callouts::EmailFlushMess},
    {"EmailInit", &callouts::EmailInit},
    {"EmailSend", &callouts::EmailSend},
    {"EnableAllNotes", &callouts::EnableAllNotes},
    {"EnableKitIcon", &callouts::EnableKitIcon},
    {"EnablePDANote", &callouts::EnablePDANote},
    {"EndGame", &callouts::EndGame},
    {"EvKitIconClick", &callouts::EvKitIconClick},
    {"FadeBack", &callouts::FadeBack},
    {"FadeToBlack", &callouts::FadeToBlack},
    {"FixJumpCut", &callouts::FixJumpCut},
    {"ForwardObject", &callouts::ForwardObject},
    {"GetCurrEmail", &callouts::GetCurrEmail},
    {"GetPlayBones", &callouts::GetPlayBones},
    {"GetPlayCancer", &callouts::GetPlayCancer},
    {"GetPlayFBIShot", &callouts::GetPlayFBIShot},
    {"INGClear", &callouts::INGClear},
    {"INGDestroy", &callouts::INGDestroy},
    {"INGDisplayCook", &callouts::INGDisplayCook},
    {"INGInit", &callouts::INGInit},
    {"INGKeyPressed", &callouts::INGKeyPressed},
    {"INGSearch", &callouts::INGSearch},
    {"InitAddrList", &callouts::InitAddrList},
    {"InitEmailRead", &callouts::InitEmailRead},
    {"InitSmShootout", &callouts::InitSmShootout},
    {"IsIItemHeld", &callouts::IsIItemHeld},
    {"IsoChamberStat", &callouts::IsoChamberStat},
    {"JournalDestroy", &callouts::JournalDestroy},
    {"JournalFlip", &callouts::JournalFlip},
    {"JournalInit", &callouts::JournalInit},
    {"LoginClick", &callouts::LoginClick},
    {"LoginInit", &callouts::LoginInit},
    {"LoginKeyPress", &callouts::LoginKeyPress},
    {"MSKeyPressed", &callouts::MSKeyPressed},
    {"MainScroll", &callouts::MainScroll},
    {"MarkEmailRead", &callouts::MarkEmailRead},
    {"MediaDestroy", &callouts::MediaDestroy},
    {"MediaInit", &callouts::MediaInit},
    {"MediaSearch", &callouts::MediaSearch},
    {"NoteFlipDay", &callouts::NoteFlipDay},
    {"NotePadInit", &callouts::NotePadInit},
    {"NukeAllIcons", &callouts::NukeAllIcons},
    {"OnBinocClick", &callouts::OnBinocClick},
    {"OnCameraClick", &callouts::OnCameraClick},
    {"OnFLightClick", &callouts::OnFLightClick},
    {"OnGunClick", &callouts::OnGunClick},
    {"OnIntInvClick", &callouts::OnIntInvClick},
    {"OnInvClick", &callouts::OnInvClick},
    {"OnNVisionClick", &callouts::OnNVisionClick},
    {"PDAEscape", &callouts::PDAEscape},
    {"PDAFlipAddr", &callouts::PDAFlipAddr},
    {"PDAInitAddr", &callouts::PDAInitAddr},
    {"PageTurnSound", &callouts::PageTurnSound},
    {"PhoneButton", &callouts::PhoneButton},
    {"PhoneClear", &callouts::PhoneClear},
    {"PhoneDestroy", &callouts::PhoneDestroy},
    {"PhoneFlipName", &callouts::PhoneFlipName},
    {"PhoneInit", &callouts::PhoneInit},
    {"PhoneKeyPress", &callouts::PhoneKeyPress},
    {"PhoneMenuInit", &callouts::PhoneMenuInit},
    {"PhoneSend", &callouts::PhoneSend},
    {"PhotoClose", &callouts::PhotoClose},
    {"PhotoDelete", &callouts::PhotoDelete},
    {"PhotoDownload", &callouts::PhotoDownload},
    {"PhotoEnlarge", &callouts::PhotoEnlarge},
    {"PhotoForward", &callouts::PhotoForward},
    {"PhotoInit", &callouts::PhotoInit},
    {"PhotoScroll", &callouts::PhotoScroll},
    {"PlayAssetAt", &callouts::PlayAssetAt},
    {"Pref3DSound", &callouts::Pref3DSound},
    {"PrefActionDiff", &callouts::PrefActionDiff},
    {"PrefAutoDepth", &callouts::PrefAutoDepth},
    {"PrefAutoRes", &callouts::PrefAutoRes},
    {"PrefAutoRewind", &callouts::PrefAutoRewind},
    {"PrefClosedCap", &callouts::PrefClosedCap},
    {"PrefDefaults", &callouts::PrefDefaults},
    {"PrefDialogVol", &callouts::PrefDialogVol},
    {"PrefEffectVol", &callouts::PrefEffectVol},
    {"PrefFlashBeam", &callouts::PrefFlashBeam},
    {"PrefFlashBrght", &callouts::PrefFlashBrght},
    {"PrefHighVideo", &callouts::PrefHighVideo},
    {"PrefInit", &callouts::PrefInit},
    {"PrefInventory", &callouts::PrefInventory},
    {"PrefLiveEnviro", &callouts::PrefLiveEnviro},
    {"PrefMusicVol", &callouts::PrefMusicVol},
    {"PrefRollover", &callouts::PrefRollover},
    {"PrefSaveOnExit", &callouts::PrefSaveOnExit},
    {"PrefSkipIntro", &callouts::PrefSkipIntro},
    {"PrefSkipVideo", &callouts::PrefSkipVideo},
    {"PrefSmoothText", &callouts::PrefSmoothText},
    {"PrefSubliminal", &callouts::PrefSubliminal},
    {"PrefTransition", &callouts::PrefTransition},
    {"PrefTranslucnt", &callouts::PrefTranslucnt},
    {"PrefVeyrance", &callouts::PrefVeyrance},
    {"PrefVolume", &callouts::PrefVolume},
    {"PreloadEmIcon", &callouts::PreloadEmIcon},
    {"PrepBombTime", &callouts::PrepBombTime},
    {"PswdConnect", &callouts::PswdConnect},
    {"PswdInit", &callouts::PswdInit},
    {"PwbkInit", &callouts::PwbkInit},
    {"PwbkOK", &callouts::PwbkOK},
    {"QuellmarSleeps", &callouts::QuellmarSleeps},
    {"RandGen", &callouts::RandGen},
    {"RandGenRange", &callouts::RandGenRange},
    {"RefNVisionAss", &callouts::RefNVisionAss},
    {"RegBinocAss", &callouts::RegBinocAss},
    {"RegCameraAss", &callouts::RegCameraAss},
    {"RegCookEmail", &callouts::RegCookEmail},
    {"RegCurrInvVar", &callouts::RegCurrInvVar},
    {"RegCurrNode", &callouts::RegCurrNode},
    {"RegDayNight", &callouts::RegDayNight},
    {"RegDlgAss", &callouts::RegDlgAss},
    {"RegFLightAss", &callouts::RegFLightAss},
    {"RegGunAss", &callouts::RegGunAss},
    {"RegKCursorAss", &callouts::RegKCursorAss},
    {"RegLink2Vars", &callouts::RegLink2Vars},
    {"RegLink3Vars", &callouts::RegLink3Vars},
    {"RegNavBeepAss", &callouts::RegNavBeepAss},
    {"RegNode2Vars", &callouts::RegNode2Vars},
    {"RegNode3Vars", &callouts::RegNode3Vars},
    {"RegNode4Vars", &callouts::RegNode4Vars},
    {"RegNode5Vars", &callouts::RegNode5Vars},
    {"RegNode6Vars", &callouts::RegNode6Vars},
    {"RegPreferences", &callouts::RegPreferences},
    {"RegUberVars", &callouts::RegUberVars},
    {"RegVYIcon", &callouts::RegVYIcon},
    {"RegVaskelNode2", &callouts::RegVaskelNode2},
    {"RegVaskelNode3", &callouts::RegVaskelNode3},
    {"RegVaskelNode6", &callouts::RegVaskelNode6},
    {"RegViewSpecial", &callouts::RegViewSpecial},
    {"RegViewState", &callouts::RegViewState},
    {"RelocateIFacID", &callouts::RelocateIFacID},
    {"RelocateIFace", &callouts::RelocateIFace},
    {"ReturnFromHelp", &callouts::ReturnFromHelp},
    {"ReturnMainMenu", &callouts::ReturnMainMenu},
    {"RollHdCredits", &callouts::RollHdCredits},
    {"RollOnEvKit", &callouts::RollOnEvKit},
    {"SBaseInit", &callouts::SBaseInit},
    {"SBaseKeyPress", &callouts::SBaseKeyPress},
    {"SaveGameState", &callouts::SaveGameState},
    {"SaveKeyPress", &callouts::SaveKeyPress},
    {"SaveLoadComit", &callouts::SaveLoadComit},
    {"SaveLoadInit", &callouts::SaveLoadInit},
    {"SaveSlotSelect", &callouts::SaveSlotSelect},
    {"ScrollAddrs", &callouts::ScrollAddrs},
    {"ScrollHeaders", &callouts::ScrollHeaders},
    {"ScrollTextInit", &callouts::ScrollTextInit},
    {"ScrollTextKill", &callouts::ScrollTextKill},
    {"ScrollTextList", &callouts::ScrollTextList},
    {"SelectInv", &callouts::SelectInv},
    {"SendEmail", &callouts::SendEmail},
    {"SetFLightProps", &callouts::SetFLightProps},
    {"SetIFLAsView", &callouts::SetIFLAsView},
    {"SetIItemFocus", &callouts::SetIItemFocus},
    {"SetIItemText", &callouts::SetIItemText},
    {"SetIsLink2Done", &callouts::SetIsLink2Done},
    {"SetIsLink3Done", &callouts::SetIsLink3Done},
    {"SetIsNode2Done", &callouts::SetIsNode2Done},
    {"SetIsNode3Done", &callouts::SetIsNode3Done},
    {"SetIsNode4Done", &callouts::SetIsNode4Done},
    {"SetIsNode5Done", &callouts::SetIsNode5Done},
    {"SetIsNode6Done", &callouts::SetIsNode6Done},
    {"SetLBoxTint", &callouts::SetLBoxTint},
    {"SetLanguage", &callouts::SetLanguage},
    {"SetStartView", &callouts::SetStartView},
    {"SetVYGlow", &callouts::SetVYGlow},
    {"SetVYList", &callouts::SetVYList},
    {"SetVaskelVar", &callouts::SetVaskelVar},
    {"SmAttack", &callouts::SmAttack},
    {"SmGoonShoots", &callouts::SmGoonShoots},
    {"SmIsQuelShot1", &callouts::SmIsQuelShot1},
    {"SmolGoonShot1", &callouts::SmolGoonShot1},
    {"StartVideoText", &callouts::StartVideoText},
    {"StopAllTimers", &callouts::StopAllTimers},
    {"StopEnvSounds", &callouts::StopEnvSounds},
    {"StopPlayAssets", &callouts::StopPlayAssets},
    {"SuicideNote", &callouts::SuicideNote},
    {"SwapDisc", &callouts::SwapDisc},
    {"TakePhoto", &callouts::TakePhoto},
    {"TextOn", &callouts::TextOn},
}};

// Compares each name with the one before it. The test is strict, so a name entered twice fails as
// well. Byte order puts MSKeyPressed before MainScroll, because a capital S (83) is less than a
// small a (97).
constexpr bool CalloutNamesAscend() {
    // Starts at 1 because each step looks back at i - 1.
    for (size_t i = 1; i < kCalloutTable.size(); ++i) {
        if (!(kCalloutTable[i - 1].fName < kCalloutTable[i].fName)) return false;
    }
    return true;
}

// Refuses an empty name and one longer than kCalloutNameMax. The empty test also catches a
// kCalloutCount larger than the number of rows: the array would fill up with entries that have no
// name.
constexpr bool CalloutNamesFit() {
    for (const CalloutEntry& entry : kCalloutTable) {
        if (entry.fName.empty() || entry.fName.size() > kCalloutNameMax) return false;
    }
    return true;
}

// FindCallout halves the table and relies on this order; a row out of place could make names
// unreachable although they are listed. The check runs at compile time, so a new row must go to
// its place in byte order or the build stops.
static_assert(CalloutNamesAscend(), "callout names must be strictly ascending in byte order");
// Both checks look at the names only. That a row pairs its name with the right function is not
// tested, so it needs care when a row is added.
static_assert(CalloutNamesFit(), "callout names hold 1 to 14 characters");

}  // namespace

// The span refers to the constant table itself, which lives for the whole run, so callers may keep
// it but cannot change the entries through it.
std::span<const CalloutEntry> CalloutTable() { return kCalloutTable; }

// A binary search for the first entry whose name is not less than the key, followed by one test
// for equality. Returns the entry's index, or -1 when the name is not there. The entries must be
// in ascending byte order; for a table other than kCalloutTable the caller has to see to that,
// since the compile-time check covers only this one.
int FindCallout(std::span<const CalloutEntry> entries, std::string_view key) {
    if (entries.empty()) return -1;
    size_t lo = 0;
    size_t hi = entries.size();
    // Throughout the loop, entries before lo are less than the key and entries from hi on are not.
    // The range shrinks at each step until lo and hi meet at the only place the key can be.
    // Looking for the second of three names: mid 1 is not less, so hi is 1; mid 0 is less, so lo
    // is 1, and the search ends at index 1.
    while (lo < hi) {
        // Taking half the distance avoids the overflow that adding lo and hi could give. The
        // result is always below hi, so it is a valid index.
        const size_t mid = lo + (hi - lo) / 2;
        if (entries[mid].fName < key) {
            // The entry at mid is known to be less, so it is left out. Without the + 1, a range of
            // one entry, lo 0 and hi 1, would give mid 0 again and never end.
            lo = mid + 1;
        } else {
            // The entry at mid may be the match itself. Since hi lies just outside the range, lo
            // can still end up on it.
            hi = mid;
        }
    }
    // A key that sorts after every name leaves lo at the size, as Zoom would after TextOn. That
    // has to be tested first, because reading entries[lo] would then go past the end.
    if (lo == entries.size() || entries[lo].fName != key) return -1;
    return static_cast<int>(lo);
}

// The way in for the script's actions: the hook set in WithCalloutDispatch calls this, and it
// supplies the full table.
void DispatchCallout(KVAction* action, EventQueue* queue) { DispatchCalloutIn(CalloutTable(), action, queue); }

// Looks up the action's function name in the given entries and runs the function found there. The
// table is a parameter, so the same steps work over any sorted set of entries. A null action does
// nothing.
void DispatchCalloutIn(std::span<const CalloutEntry> entries, KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    // The key below only points into this string, so the string must stay alive until the lookup,
    // the call and the failure message are done.
    const SafeString name = action->GetFunctionName();
    // The key takes its length from the string. The lookup compares bytes, so case counts: texton
    // does not find TextOn.
    const std::string_view key(name.CharPtr(0), name.Length());
    const int index = FindCallout(entries, key);
    // An unknown name is passed over without a message, and the caller gets no sign of it.
    if (index < 0) return;
    // A database failure ends this callout only: the game loop goes on with
    // whatever the callout finished before it failed.
    try {
        // The function receives the whole action and reads its own arguments from it. Only
        // CNeoFailureError is caught below; any other exception goes on to the caller.
        entries[static_cast<size_t>(index)].fFunction(action, queue);
    } catch (const CNeoFailureError& failure) {
        // A string view need not end in a null character, so the name is printed with its length,
        // which the format expects as an int.
        std::fprintf(stderr, "kestro: callout %.*s failed: %s\n", static_cast<int>(key.size()), key.data(),
                     failure.what());
    }
}

// Both members start from the hooks and services current at this moment, with only the game's own
// entries replaced. Changes made later to those outer sets do not reach the copies held here.
CalloutDispatchScope::CalloutDispatchScope()
    : fHooks(WithCalloutDispatch(CurrentActionHooks())), fServices(WithGameScreens(CurrentCalloutServices())) {}

// Works on its own copy, so the caller's hooks stay as they were, and hooks other than the
// dispatch pass through unchanged.
ActionHooks CalloutDispatchScope::WithCalloutDispatch(ActionHooks hooks) {
    // The hook is given references while DispatchCallout takes pointers, so a call that comes this
    // way never has a null action. The lambda captures nothing and therefore does not depend on
    // the scope's lifetime.
    hooks.fDispatchCallout = [](KVAction& action, EventQueue& queue) { DispatchCallout(&action, &queue); };
    return hooks;
}

// Like WithCalloutDispatch, this changes a copy: the services assigned below lead to the game's
// screens, and the others keep what they had. The lambdas capture nothing; all they need comes in
// as arguments.
CalloutServices CalloutDispatchScope::WithGameScreens(CalloutServices services) {
    services.fScrollEmailHeaders = [](int32_t command, EventQueue& queue) { EmailHeaders::Scroll(command, queue); };
    services.fShowEmailHeadersAt = [](int32_t mailId, EventQueue& queue) { EmailHeaders::ShowAt(mailId, queue); };
    // The mail's id is only read: the variable keeps its value.
    services.fInitEmailRead = [](int32_t& mailId, int32_t itemId, EventQueue& queue) {
        // The order of the ids changes here: the service gets the mail's id first, while
        // ShowMessage takes the item's id first. Both are int32_t, so swapping them by mistake
        // would still compile.
        EmailView::ShowMessage(itemId, mailId, queue);
    };
    // The action is handed on along with the event argument, so the key handler has both to work
    // from.
    services.fMSTextEntryKey = [](const EventParamRef& argument, KVAction* action, EventQueue& queue) {
        MediaSearchScreen::KeyPress(argument, action, queue);
    };
    // The text of a scene's start is its place, typed with the date and,
    // when asked, the time; typing changes neither value.
    services.fRunVideoText = [](int32_t placeAssetId, int32_t& day, int32_t& time, bool withTime, EventQueue&) {
        // The flag is passed on as 1 or 0. The service's queue has no name in the lambda because
        // typing the line makes no use of it.
        ShowTypedDateLine(placeAssetId, day, time, withTime ? 1 : 0);
    };
    // The constructor hands this finished copy to fServices.
    return services;
}
