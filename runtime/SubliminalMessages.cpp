// The subliminal messages: which text comes next and how it is flashed.

#include "runtime/SubliminalMessages.h"

#include <array>

#include "content/KVVariable.h"
#include "core/Font.h"
#include "core/LayoutConstants.h"
#include "runtime/Preferences.h"
#include "runtime/RegisteredVariables.h"
#include "runtime/RuntimeContext.h"
#include "runtime/TextObject.h"
#include "screens/EventQueue.h"

namespace {

// The counters A, B and C, in the slots from RegisteredVariables::kCounters.
int32_t SublimValueOf(size_t counter)
{
    const KVVariable* const variable = TheRegisteredVariables().Get(RegisteredVariables::kCounters + counter);
    return variable != nullptr ? variable->GetInteger() : 0;
}

// One pick in this many shows nothing.
constexpr int32_t kSilentPickOdds = 4;

}  // namespace

SubliminalMessages::Range SubliminalRange(int32_t a, int32_t b, int32_t c)
{
    // The order of the tests settles ties. Values 5, 5, 3 for a, b, c give B, and three zeros, as
    // when no variable is set, give C. A is reached only when a is larger than both others.
    if (c >= b && c >= a) return SubliminalMessages::kRangeC;
    if (b >= a && b >= c) return SubliminalMessages::kRangeB;
    return SubliminalMessages::kRangeA;
}

int32_t SubliminalMessages::IsArmed() const
{
    // Read afresh at each call, so a changed preference counts from the next call on; without
    // preferences the messages are off.
    const Preferences* const preferences = CurrentRuntimeContext().fPreferences;
    return preferences != nullptr && preferences->SubliminalMessagesOn() ? 1 : 0;
}

int32_t SubliminalMessages::Draw(int32_t low, int32_t high)
{
    // Each draw has its own generator, but its seed is the next step of fSeeds. Text picks and
    // silence draws take turns on that one sequence, so adding or dropping a draw shifts all later
    // ones.
    RandomGenerator generator(low, high);
    generator.SetSeed(fSeeds.Step());
    return generator.Next();
}

int32_t SubliminalMessages::PickSubliminalText()
{
    const Range range = SubliminalRange(SublimVarAValue(), SublimVarBValue(), SublimVarCValue());
    return Draw(range.fLow, range.fHigh);
}

void SubliminalMessages::ShowSubliminalText(const String& text, EventQueue& queue)
{
    // The draw gives 1 to 4 and only 4 is silent. It uses up a seed either way.
    if (Draw(1, kSilentPickOdds) == kSilentPickOdds) return;
    auto* const flash = new FlashText();
    Font font;
    font.SetKind(Font::kCourierNewKind, kFontSize, false, false, 0);
    flash->Text().SetFont(font);
    const Preferences* const preferences = CurrentRuntimeContext().fPreferences;
    const uint8_t grey = preferences != nullptr ? preferences->GreyLevel() : Preferences::kDefaultGreyLevel;
    flash->Text().SetColor(Color(grey, grey, grey));
    flash->Text().SetShadow(0);
    flash->Text().SetText(text);
    // Measured only after the font and the text are set, as the area depends on both.
    const Rect area = TextObjectArea(*flash);
    const int32_t centreX = (kLayoutScreen.left + kLayoutScreen.right) / 2;
    const int32_t centreY = (kLayoutScreen.top + kLayoutScreen.bottom) / 2;
    // The area's own left edge is taken off as well: an area from 2 to 202 gives centreX - 102, so
    // the text runs from centreX - 100 to centreX + 100.
    const int32_t left = centreX - (area.left + (area.right - area.left) / 2);
    const int32_t top = centreY - (area.bottom - area.top);
    flash->SetTextPosition(Point(left, top));
    queue.PostAttach(flash);
}

void SetSubliminalVariables(KVVariable* a, KVVariable* b, KVVariable* c)
{
    // All three or none, so the ranges are never chosen from a mix of old and new variables.
    if (a == nullptr || b == nullptr || c == nullptr) return;
    TheRegisteredVariables().HoldGroup(RegisteredVariables::kCounters, std::array<KVVariable*, 3>{a, b, c});
}

int32_t SublimVarAValue() { return SublimValueOf(0); }
int32_t SublimVarBValue() { return SublimValueOf(1); }
int32_t SublimVarCValue() { return SublimValueOf(2); }

void SetSublimVarB(int32_t value)
{
    // The next pick already sees the new value, because the range is chosen from the variables
    // themselves each time.
    if (KVVariable* const b = TheRegisteredVariables().Get(RegisteredVariables::kCounters + 1)) b->SetInteger(value);
}
