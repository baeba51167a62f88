#pragma once

// The game-flow step and the disc change: what the idle turn does while a
// game request or a disc request waits.
// (1) A request is carried out only once the event queue is empty and every
//     waited-for kind has no live object; until then each turn ends those
//     objects through the queue and the request stays pending.
// (2) A game is started only on a working copy that opened: a saved game
//     that cannot be copied over "Temp.gam" or opened, or content without a
//     title, clears the request, shows message 15 and goes back to the main
//     menu. The copy goes through a synced temporary, so "Temp.gam" holds the
//     old bytes or the new, never part of a copy.
// (3) A disc request goes before a game request.

#include <cstdint>
#include <functional>
#include <vector>

class KVTitle;
class RuntimeObject;
struct MediaSettings;

// What the step makes for the objects of later work; each answers null (and
// nothing is posted) until that work provides it.
struct GameFlowHooks {
    // The live object of the opened game's title.
    std::function<RuntimeObject*(KVTitle& title)> fMakeTitleObject;
    // The main menu screen.
    std::function<RuntimeObject*()> fMakeMainMenu;
    // Deletes every script timer and empties their list.
    std::function<void()> fDeleteAllScriptTimers;
    // The disc prompt; RequestDisc when none is given.
    std::function<int32_t(MediaSettings& settings, int32_t disc)> fRequestDisc;
};

// The kinds the step waits for before it carries a request out, and the order
// it ends them in; a quit also waits for and ends kQuitKinds after them.
extern const std::vector<int32_t> kWaitedKinds;
extern const std::vector<int32_t> kEndedKinds;
extern const std::vector<int32_t> kQuitKinds;

// The disc prompt's answers.
enum DiscAnswer : int32_t { kDiscPresent = 2, kDiscGiveUp = 3, kDiscQuit = 4 };

// Asks for disc number: answers kDiscPresent when it is in a drive (at once,
// or after the player said it was inserted), else the prompt's other two
// choices. Only disc modes 2 and 3 outside location mode 2 look for discs;
// the others record the disc at once. The disc found is recorded.
int32_t RequestDisc(MediaSettings& settings, int32_t disc, int32_t wait);
