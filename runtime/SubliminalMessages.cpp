// The subliminal messages: which text comes next and how it is flashed.

#include "runtime/SubliminalMessages.h"

#include "app/Application.h"
#include "content/KVVariable.h"
#include "core/Font.h"
#include "core/LayoutConstants.h"
#include "core/ObjectRef.h"
#include "runtime/TextObject.h"
#include "screens/EventQueue.h"

namespace {

ObjectRef<KVVariable> gSublimVarA;
ObjectRef<KVVariable> gSublimVarB;
ObjectRef<KVVariable> gSublimVarC;

int32_t SublimValueOf(const ObjectRef<KVVariable>& variable)
{
    return variable.Get() != nullptr ? variable.Get()->GetInteger() : 0;
}

// One pick in this many shows nothing.
constexpr int32_t kSilentPickOdds = 4;

}  // namespace

SubliminalMessages::Range SubliminalRange(int32_t a, int32_t b, int32_t c)
{
    if (c >= b && c >= a) return SubliminalMessages::kRangeC;
    if (b >= a && b >= c) return SubliminalMessages::kRangeB;
    return SubliminalMessages::kRangeA;
}

int32_t SubliminalMessages::IsArmed() const
{
    const Application* const application = TheApplication();
    const Preferences* const preferences = application != nullptr ? application->Settings() : nullptr;
    return preferences != nullptr && preferences->SubliminalMessagesOn() ? 1 : 0;
}

int32_t SubliminalMessages::Draw(int32_t low, int32_t high)
{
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
    if (Draw(1, kSilentPickOdds) == kSilentPickOdds) return;
    auto* const flash = new FlashText();
    Font font;
    font.SetKind(Font::kCourierNewKind, kFontSize, false, false, 0);
    flash->Text().SetFont(font);
    const Application* const application = TheApplication();
    const uint8_t grey = application != nullptr && application->Settings() != nullptr
                             ? application->Settings()->GreyLevel()
                             : Preferences::kDefaultGreyLevel;
    flash->Text().SetColor(Color(grey, grey, grey));
    flash->Text().SetShadow(0);
    flash->Text().SetText(text);
    const Rect area = TextObjectArea(*flash);
    const int32_t centreX = (kLayoutScreen.left + kLayoutScreen.right) / 2;
    const int32_t centreY = (kLayoutScreen.top + kLayoutScreen.bottom) / 2;
    const int32_t left = centreX - (area.left + (area.right - area.left) / 2);
    const int32_t top = centreY - (area.bottom - area.top);
    flash->SetTextPosition(Point(left, top));
    queue.PostAttach(flash);
}

void SetSubliminalVariables(KVVariable* a, KVVariable* b, KVVariable* c)
{
    if (a == nullptr || b == nullptr || c == nullptr) return;
    gSublimVarA = ObjectRef<KVVariable>(a);
    gSublimVarB = ObjectRef<KVVariable>(b);
    gSublimVarC = ObjectRef<KVVariable>(c);
}

void ReleaseSubliminalVariables()
{
    gSublimVarA = ObjectRef<KVVariable>();
    gSublimVarB = ObjectRef<KVVariable>();
    gSublimVarC = ObjectRef<KVVariable>();
}

int32_t SublimVarAValue() { return SublimValueOf(gSublimVarA); }
int32_t SublimVarBValue() { return SublimValueOf(gSublimVarB); }
int32_t SublimVarCValue() { return SublimValueOf(gSublimVarC); }

void SetSublimVarB(int32_t value)
{
    if (gSublimVarB.Get() != nullptr) gSublimVarB.Get()->SetInteger(value);
}
