#pragma once

// The subliminal messages: the application's second caption text. While the
// player's preference is on, every 6 s a text of "KestroS.dll" is drawn at
// random from one of three ranges of string numbers, chosen by which of three
// script variables holds the largest value, and three picks in four flash on
// the screen's middle line.
// (1) The draws come from one seed sequence, seeded from the clock when the
//     object is made; SetSeed fixes it.

#include <cstdint>

#include "core/RandomGenerator.h"
#include "runtime/CaptionText.h"

class KVVariable;

class SubliminalMessages : public CaptionText {
public:
    static constexpr uint32_t kTickPeriod = 6000;
    // The three ranges of string numbers, both ends included.
    struct Range {
        int32_t fLow;
        int32_t fHigh;
    };
    static constexpr Range kRangeC{10000, 10077};
    static constexpr Range kRangeB{1, 107};
    static constexpr Range kRangeA{20000, 20065};
    static constexpr int32_t kFontSize = 20;

    SubliminalMessages() = default;

    // The preference decides; the word is not kept.
    void SetArmed(int32_t) override {}
    int32_t IsArmed() const override;
    void LibraryName(String& out) const override { out = "KestroS.dll"; }
    void TickPeriod(Milliseconds& out) const override { out = Milliseconds(kTickPeriod); }
    void ShowPeriod(Milliseconds& out) const override { out = Milliseconds(0); }
    int32_t FirstId() override { return 1; }
    int32_t NextId() override { return PickSubliminalText(); }
    // A flashed text goes by itself.
    void HideText(EventQueue&) override {}
    void ShowText(const String& text, EventQueue& queue) override { ShowSubliminalText(text, queue); }

    // A number of the range the variables choose: c's when c is the largest
    // (it wins ties), else b's when b is, else a's.
    int32_t PickSubliminalText();
    // Three times in four, a flash text of the text centred on the screen
    // with its bottom on the middle line.
    void ShowSubliminalText(const String& text, EventQueue& queue);

    void SetSeed(uint32_t seed) { fSeeds.SetSeed(seed); }

private:
    // A number from low to high from the next seed.
    int32_t Draw(int32_t low, int32_t high);

    RandomSeed fSeeds;
};

// The range the three values choose.
SubliminalMessages::Range SubliminalRange(int32_t a, int32_t b, int32_t c);

// The body of RegUberVars: with all three given, they replace the variables
// held before; otherwise nothing changes.
void SetSubliminalVariables(KVVariable* a, KVVariable* b, KVVariable* c);
// Each variable's integer value, 0 while it is not set.
int32_t SublimVarAValue();
int32_t SublimVarBValue();
int32_t SublimVarCValue();
// Stores the value into the second variable when it is set.
void SetSublimVarB(int32_t value);
