// Drawing a random run's events from its seed.
#include "tools/random-run-src/RandomInput.h"

#include <array>

#include "host/Display.h"
#include "host/VirtualKeys.h"

using kestro::host::InputScript;
using kestro::host::InputStep;

namespace {

// How often each kind of event comes, out of the sum of the weights.
struct Weighted {
    // The kind is a plain int so that one table type, with TotalWeight and Pick, serves both
    // KeyKind and EventKind.
    int kind;
    uint32_t weight;
};

// Keys: letters most, then the keys that move through screens and menus.
enum KeyKind { kLetter, kReturn, kEscape, kArrow, kAltLetter, kBackspace };
// The weights add up to 25, so a letter comes in 10 of 25 draws. The order of the rows decides
// which drawn number gives which key, so moving a row changes what a seed gives.
constexpr std::array<Weighted, 6> kKeyWeights{{
    {kLetter, 10}, {kReturn, 4}, {kEscape, 3}, {kArrow, 4}, {kAltLetter, 3}, {kBackspace, 1}}};

constexpr std::array<const char*, 4> kArrows{"Left", "Right", "Up", "Down"};

template <size_t N>
uint32_t TotalWeight(const std::array<Weighted, N>& table) {
    uint32_t total = 0;
    for (const Weighted& entry : table) total += entry.weight;
    return total;
}

// Walks the rows, taking each weight off the drawn number until it falls inside one. With the key
// weights, 15 passes kLetter (15 - 10 = 5) and kReturn (5 - 4 = 1), and 1 < 3 gives kEscape. drawn
// must be below the table's total.
template <size_t N>
int Pick(const std::array<Weighted, N>& table, uint32_t drawn) {
    for (const Weighted& entry : table) {
        if (drawn < entry.weight) return entry.kind;
        drawn -= entry.weight;
    }
    return table.back().kind;
}

InputStep Step(InputStep::Kind kind) {
    InputStep step;
    step.kind = kind;
    return step;
}

// The name alone decides the key and the character; alt is set beside them and does not change the
// character.
InputStep NamedKey(const char* name, bool alt) {
    InputStep step = Step(InputStep::Kind::Key);
    InputScript::KeyByName(name, step.virtualKey, step.character);
    step.alt = alt;
    return step;
}

}  // namespace

// Each draw moves the one state on, and all choices share it. A draw added, dropped or moved
// anywhere therefore changes what follows from the same seed.
uint64_t RandomInput::Draw() {
    uint64_t z = (fState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Scales the upper 32 bits of a draw to the bound: an upper half of 0x80000000 with bound 25 gives
// 12. Both factors are below 2^32, so the 64-bit product cannot overflow. One call costs exactly
// one draw.
uint32_t RandomInput::Below(uint32_t bound) {
    return static_cast<uint32_t>(((Draw() >> 32) * bound) >> 32);
}

// Both ends are included: Between(5, 400) adds 0 to 395 to 5. least must not exceed most, or the
// unsigned difference wraps.
uint32_t RandomInput::Between(uint32_t least, uint32_t most) { return least + Below(most - least + 1); }

// Close, CloseDuringBox and InputEnds make 40 in 10000, about one event in 250.
RandomInput::EventKind RandomInput::DrawKind() {
    // Out of 10000: the ends of a launch are rare, as each costs a start of
    // the game.
    static constexpr std::array<Weighted, 10> kEventWeights{{{static_cast<int>(EventKind::Click), 2900},
                                                             {static_cast<int>(EventKind::Drag), 500},
                                                             {static_cast<int>(EventKind::Move), 500},
                                                             {static_cast<int>(EventKind::Key), 2500},
                                                             {static_cast<int>(EventKind::Wait), 3300},
                                                             {static_cast<int>(EventKind::Burst), 200},
                                                             {static_cast<int>(EventKind::MenuChord), 60},
                                                             {static_cast<int>(EventKind::Close), 5},
                                                             {static_cast<int>(EventKind::CloseDuringBox), 15},
                                                             {static_cast<int>(EventKind::InputEnds), 20}}};
    return static_cast<EventKind>(Pick(kEventWeights, Below(TotalWeight(kEventWeights))));
}

InputStep RandomInput::Wait() {
    InputStep wait = Step(InputStep::Kind::Wait);
    wait.milliseconds = Between(kShortestWaitMs, kLongestWaitMs);
    return wait;
}

// The press and the release are given no position here, so the move comes first to put the pointer
// in place.
void RandomInput::Click(std::vector<InputStep>& steps) {
    steps.push_back(GridMove());
    steps.push_back(Step(InputStep::Kind::Press));
    steps.push_back(Step(InputStep::Kind::Release));
}

// The length is drawn once, at the loop's start. A click adds three steps and a key one, so 2 to 8
// picks make 2 to 24 steps.
void RandomInput::Burst(std::vector<InputStep>& steps) {
    for (uint32_t i = Between(kShortestBurst, kLongestBurst); i > 0; --i) {
        if (Below(2) == 0) {
            Click(steps);
        } else {
            steps.push_back(Key());
        }
    }
}

InputStep RandomInput::GridMove() {
    InputStep step = Step(InputStep::Kind::Move);
    // The width of 640 holds 40 columns, so x runs from 8 to 632; y runs from 8 to 472 over 30
    // rows. Separate statements keep x drawn before y.
    step.x = kGridStep / 2 + kGridStep * static_cast<int32_t>(Below(kestro::host::kFrameWidth / kGridStep));
    step.y = kGridStep / 2 + kGridStep * static_cast<int32_t>(Below(kestro::host::kFrameHeight / kGridStep));
    return step;
}

InputStep RandomInput::Key() {
    switch (Pick(kKeyWeights, Below(TotalWeight(kKeyWeights)))) {
        case kLetter: {
            // Either case: the character typed follows it.
            const char base = Below(2) == 0 ? 'a' : 'A';
            const char letter[2] = {static_cast<char>(base + Below(26)), 0};
            return NamedKey(letter, false);
        }
        case kReturn:
            return NamedKey("Return", false);
        case kEscape:
            return NamedKey("Escape", false);
        case kArrow:
            return NamedKey(kArrows[Below(kArrows.size())], false);
        case kAltLetter: {
            // Half of them save in place, the rest any letter but X, which
            // quits.
            if (Below(2) == 0) return NamedKey("S", true);
            // 25 letters are drawn and those from 'x' on move up by one, so 23 gives 'y' and 24
            // gives 'z', each as likely as the rest. 's' stays among them, so Alt with S comes
            // slightly more than half of the time.
            char letter = static_cast<char>('a' + Below(25));
            if (letter >= 'x') ++letter;
            const char name[2] = {letter, 0};
            return NamedKey(name, true);
        }
        default:
            return NamedKey("Backspace", false);
    }
}

// The state is kept between calls, so a second call goes on from where the first stopped. Its
// script is new, though: events count from 0 again, and the closing of a first box is drawn anew.
RandomScript RandomInput::Events(uint32_t count) {
    RandomScript script;
    // A box comes first on a first run, the question of how the game is to
    // play: one run in three closes the window during it.
    const bool closeFirst = Below(3) == 0;
    for (uint32_t event = 0; event < count; ++event) {
        switch (event == 0 && closeFirst ? EventKind::CloseDuringBox : DrawKind()) {
            case EventKind::Click:
                Click(script.steps);
                break;
            case EventKind::Drag: {
                // A drag is 4 to 6 steps, and the release falls where the last move left the
                // pointer. Points are drawn independently, so one may repeat.
                script.steps.push_back(GridMove());
                script.steps.push_back(Step(InputStep::Kind::Press));
                const uint32_t moves = 1 + Below(3);
                for (uint32_t i = 0; i < moves; ++i) script.steps.push_back(GridMove());
                script.steps.push_back(Step(InputStep::Kind::Release));
                break;
            }
            case EventKind::Move:
                script.steps.push_back(GridMove());
                break;
            case EventKind::Key:
                script.steps.push_back(Key());
                break;
            case EventKind::Wait:
                script.steps.push_back(Wait());
                break;
            case EventKind::Burst:
                Burst(script.steps);
                break;
            case EventKind::MenuChord: {
                script.steps.push_back(NamedKey("Escape", false));
                script.steps.push_back(Wait());
                static constexpr std::array<const char*, 3> kChords{"S", "L", "X"};
                script.steps.push_back(NamedKey(kChords[Below(kChords.size())], true));
                break;
            }
            case EventKind::Close:
                script.steps.push_back(Step(InputStep::Kind::Close));
                break;
            case EventKind::CloseDuringBox:
                script.steps.push_back(Step(InputStep::Kind::CloseDuringBox));
                break;
            case EventKind::InputEnds:
                Burst(script.steps);
                // The index is taken after the burst, so it names the step that follows: 12 steps
                // and a burst of 5 give 17. After the last event no step has that index.
                script.inputEnds.push_back(script.steps.size());
                break;
        }
        // resize fills only the new places, so the steps this event added get its index and
        // earlier ones keep theirs. A click and then a key give 0, 0, 0, 1.
        script.eventOf.resize(script.steps.size(), event);
    }
    return script;
}
