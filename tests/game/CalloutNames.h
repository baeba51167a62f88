/*
 * Holds one constant array of callout names, a second copy that the dispatch tests compare with
 * the real table. One test walks both side by side, so a name's position counts as much as its
 * spelling, and expects a search for the name to return that same index. Another takes the names
 * in turn and dispatches an action without arguments for each. The names are views of string
 * literals, so they need no setup and stay valid for the whole run. A callout added to the table
 * or removed from it needs the same change here, at the same position.
 */
#pragma once

// Every name the game script may call, in the byte order the table keeps:
// written out apart from the table so that a name lost, misspelt or moved
// there shows.

#include <array>
#include <string_view>

namespace callout_fixtures {

// Capitals sort before small letters: MSKeyPressed stands before MainScroll because S is 0x53 and
// a is 0x61. The count is part of the type and has to change with the list. Too many names do not
// compile, but too few do, and leave empty views at the end. A new name also shifts the indexes
// after it, which the lookup cases in the table test give as plain numbers, such as 57 for
// MainScroll.
inline constexpr std::array<std::string_view, 203> kCalloutNames = {
    "AddIFLExcept", "AddrSelPDA", "AddrSelected", "AlienBlast", "AudioInit", "BibleFlip", "BibleInit", "BreakPoint",
    "CharTeleport", "ClearIFLExcept", "ClearLBoxTint", "ClearVYList", "CreateAddrList", "DeselectInv", "DispEvIcons",
    "DisplayAddrs", "DisplayDBox", "DisplayInBox", "DoActionList", "DoActionListID", "DoSmolShootout",
    "DrawGunTolve", "EmailDelete", "EmailFlushMess", "EmailInit", "EmailSend", "EnableAllNotes", "EnableKitIcon",
    "EnablePDANote", "EndGame", "EvKitIconClick", "FadeBack", "FadeToBlack", "FixJumpCut", "ForwardObject",
    "GetCurrEmail", "GetPlayBones", "GetPlayCancer", "GetPlayFBIShot", "INGClear", "INGDestroy", "INGDisplayCook",
    "INGInit", "INGKeyPressed", "INGSearch", "InitAddrList", "InitEmailRead", "InitSmShootout", "IsIItemHeld",
    "IsoChamberStat", "JournalDestroy", "JournalFlip", "JournalInit", "LoginClick", "LoginInit", "LoginKeyPress",
    "MSKeyPressed", "MainScroll", "MarkEmailRead", "MediaDestroy", "MediaInit", "MediaSearch", "NoteFlipDay",
    "NotePadInit", "NukeAllIcons", "OnBinocClick", "OnCameraClick", "OnFLightClick", "OnGunClick", "OnIntInvClick",
    "OnInvClick", "OnNVisionClick", "PDAEscape", "PDAFlipAddr", "PDAInitAddr", "PageTurnSound", "PhoneButton",
    "PhoneClear", "PhoneDestroy", "PhoneFlipName", "PhoneInit", "PhoneKeyPress", "PhoneMenuInit", "PhoneSend",
    "PhotoClose", "PhotoDelete", "PhotoDownload", "PhotoEnlarge", "PhotoForward", "PhotoInit", "PhotoScroll",
    "PlayAssetAt", "Pref3DSound", "PrefActionDiff", "PrefAutoDepth", "PrefAutoRes", "PrefAutoRewind",
    "PrefClosedCap", "PrefDefaults", "PrefDialogVol", "PrefEffectVol", "PrefFlashBeam", "PrefFlashBrght",
    "PrefHighVideo", "PrefInit", "PrefInventory", "PrefLiveEnviro", "PrefMusicVol", "PrefRollover", "PrefSaveOnExit",
    "PrefSkipIntro", "PrefSkipVideo", "PrefSmoothText", "PrefSubliminal", "PrefTransition", "PrefTranslucnt",
    "PrefVeyrance", "PrefVolume", "PreloadEmIcon", "PrepBombTime", "PswdConnect", "PswdInit", "PwbkInit", "PwbkOK",
    "QuellmarSleeps", "RandGen", "RandGenRange", "RefNVisionAss", "RegBinocAss", "RegCameraAss", "RegCookEmail",
    "RegCurrInvVar", "RegCurrNode", "RegDayNight", "RegDlgAss", "RegFLightAss", "RegGunAss", "RegKCursorAss",
    "RegLink2Vars", "RegLink3Vars", "RegNavBeepAss", "RegNode2Vars", "RegNode3Vars", "RegNode4Vars", "RegNode5Vars",
    "RegNode6Vars", "RegPreferences", "RegUberVars", "RegVYIcon", "RegVaskelNode2", "RegVaskelNode3",
    "RegVaskelNode6", "RegViewSpecial", "RegViewState", "RelocateIFacID", "RelocateIFace", "ReturnFromHelp",
    "ReturnMainMenu", "RollHdCredits", "RollOnEvKit", "SBaseInit", "SBaseKeyPress", "SaveGameState", "SaveKeyPress",
    "SaveLoadComit", "SaveLoadInit", "SaveSlotSelect", "ScrollAddrs", "ScrollHeaders", "ScrollTextInit",
    "ScrollTextKill", "ScrollTextList", "SelectInv", "SendEmail", "SetFLightProps", "SetIFLAsView", "SetIItemFocus",
    "SetIItemText", "SetIsLink2Done", "SetIsLink3Done", "SetIsNode2Done", "SetIsNode3Done", "SetIsNode4Done",
    "SetIsNode5Done", "SetIsNode6Done", "SetLBoxTint", "SetLanguage", "SetStartView", "SetVYGlow", "SetVYList",
    "SetVaskelVar", "SmAttack", "SmGoonShoots", "SmIsQuelShot1", "SmolGoonShot1", "StartVideoText", "StopAllTimers",
    "StopEnvSounds", "StopPlayAssets", "SuicideNote", "SwapDisc", "TakePhoto", "TextOn"
};

}  // namespace callout_fixtures
