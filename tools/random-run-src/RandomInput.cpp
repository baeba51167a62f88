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
    int kind;
    uint32_t weight;
};

// Keys: letters most, then the keys that move through screens and menus.
enum KeyKind { kLetter, kReturn, kEscape, kArrow, kAltLetter, kBackspace };
constexpr std::array<Weighted, 6> kKeyWeights{{
    {kLetter, 10}, {kReturn, 4}, {kEscape, 3}, {kArrow, 4}, {kAltLetter, 3}, {kBackspace, 1}}};

constexpr std::array<const char*, 4> kArrows{"Left", "Right", "Up", "Down"};

template <size_t N>
uint32_t TotalWeight(const std::array<Weighted, N>& table) {
    uint32_t total = 0;
    for (const Weighted& entry : table) total += entry.weight;
    return total;
}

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

InputStep NamedKey(const char* name, bool alt) {
    InputStep step = Step(InputStep::Kind::Key);
    InputScript::KeyByName(name, step.virtualKey, step.character);
    step.alt = alt;
    return step;
}

}  // namespace

uint64_t RandomInput::Draw() {
    uint64_t z = (fState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t RandomInput::Below(uint32_t bound) {
    return static_cast<uint32_t>(((Draw() >> 32) * bound) >> 32);
}

RandomInput::EventKind RandomInput::DrawKind() {
    static constexpr std::array<Weighted, 5> kEventWeights{{{static_cast<int>(EventKind::Click), 30},
                                                            {static_cast<int>(EventKind::Drag), 5},
                                                            {static_cast<int>(EventKind::Move), 5},
                                                            {static_cast<int>(EventKind::Key), 25},
                                                            {static_cast<int>(EventKind::Wait), 35}}};
    return static_cast<EventKind>(Pick(kEventWeights, Below(TotalWeight(kEventWeights))));
}

InputStep RandomInput::GridMove() {
    InputStep step = Step(InputStep::Kind::Move);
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
            // Any letter but X, which quits.
            char letter = static_cast<char>('a' + Below(25));
            if (letter >= 'x') ++letter;
            const char name[2] = {letter, 0};
            return NamedKey(name, true);
        }
        default:
            return NamedKey("Backspace", false);
    }
}

RandomScript RandomInput::Events(uint32_t count) {
    RandomScript script;
    for (uint32_t event = 0; event < count; ++event) {
        switch (DrawKind()) {
            case EventKind::Click:
                script.steps.push_back(GridMove());
                script.steps.push_back(Step(InputStep::Kind::Press));
                script.steps.push_back(Step(InputStep::Kind::Release));
                break;
            case EventKind::Drag: {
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
            case EventKind::Wait: {
                InputStep wait = Step(InputStep::Kind::Wait);
                wait.milliseconds = kShortestWaitMs + Below(kLongestWaitMs - kShortestWaitMs + 1);
                script.steps.push_back(wait);
                break;
            }
        }
        script.eventOf.resize(script.steps.size(), event);
    }
    return script;
}
