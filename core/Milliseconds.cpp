/*
 * Reads the host clock, converts times between units and scales, and runs a stopwatch on those
 * readings. Conversions into and out of ScaledTime go through Rescale, which works in double
 * precision and rounds with RoundToLong; most results are then cut to 32 bits. Comparisons across
 * scales multiply crosswise instead of rescaling, so no rounding to a unit blurs them. TimeSpan
 * stores only a start reading and a sum of finished periods.
 */
#include "core/Milliseconds.h"

#include "core/CoreEnvironment.h"
#include "core/Date.h"
#include "core/Int64.h"
#include "core/MicroTime.h"
#include "host/Clock.h"

int64_t RoundToLong(double x) {
    // Half a unit is added away from zero, then the fraction is dropped: 2.4 becomes 2.9 and gives
    // 2, -1.5 becomes -2.0 and gives -2. NaN fails the test and stays NaN through the subtraction.
    return Int64(x > 0 ? x + 0.5 : x - 0.5).Value();
}

// --- Milliseconds ---

Milliseconds::Milliseconds(const MicroTime& time) : fCount(time.ToMilliseconds().Low()) {}

Milliseconds& Milliseconds::operator=(const MicroTime& time) {
    fCount = time.ToMilliseconds().Low();
    return *this;
}

Milliseconds& Milliseconds::Assign(const MicroTime& time) { return *this = time; }

// Both readings come from the host's one clock, so that any two of them can be
// compared.
void Milliseconds::SetNow() { fCount = static_cast<uint32_t>(GetCoreEnvironment().Clock().Milliseconds()); }

void Milliseconds::Now(Milliseconds& out) {
    // Divided before the cut to 32 bits; cutting the microseconds first would make the reading
    // wrap after about 71 minutes.
    out.fCount = static_cast<uint32_t>(GetCoreEnvironment().Clock().Microseconds() / 1000);
}

Milliseconds Milliseconds::Now() {
    Milliseconds now;
    Now(now);
    return now;
}

// --- ScaledTime ---

namespace {

// count at fromScale rescaled to toScale: divided by its own scale first, then
// multiplied by the new one, rounded half away from zero.
uint64_t Rescale(uint64_t count, uint32_t fromScale, uint32_t toScale) {
    // Returning early also spares large counts the rounding that double precision brings above
    // 2^53.
    if (fromScale == toScale) return count;
    // The division must be fractional: 1500 at scale 1000 is 1.5, which at scale 48000 gives
    // 72000. fromScale must not be 0, which ValidScale ensures for every ScaledTime.
    return static_cast<uint64_t>(RoundToLong(toScale * (count / static_cast<double>(fromScale))));
}

uint32_t RescaleLow(uint64_t count, uint32_t fromScale, uint32_t toScale) {
    return static_cast<uint32_t>(Rescale(count, fromScale, toScale));
}

}  // namespace

ScaledTime::ScaledTime(const Milliseconds& ms, uint32_t scale)
    : fCount(0), fScale(ValidScale(scale)) {
    // Computed in the body because fCount is declared, and so initialised, before fScale; an
    // initialiser would read an unset scale.
    fCount = RescaleLow(ms.Value(), 1000, fScale);
}

ScaledTime::ScaledTime(uint32_t scale, const MicroTime& time) : fCount(0), fScale(ValidScale(scale)) {
    AssignMicroTime(time);
}

void ScaledTime::Set(uint32_t scale, const MicroTime& time) {
    // The scale comes first, since the assignment rescales into whatever fScale holds.
    fScale = ValidScale(scale);
    AssignMicroTime(time);
}

ScaledTime& ScaledTime::Assign(const ScaledTime& other) {
    if (this != &other) *this = other;
    return *this;
}

ScaledTime& ScaledTime::operator=(const ScaledTime& other) {
    // Only the count changes: 500 at scale 1000 assigned to a value of scale 48000 gives 24000.
    fCount = RescaleLow(other.fCount, other.fScale, fScale);
    return *this;
}

ScaledTime& ScaledTime::operator=(const Milliseconds& ms) {
    fCount = RescaleLow(ms.Value(), 1000, fScale);
    return *this;
}

ScaledTime& ScaledTime::AssignMilliseconds(const Milliseconds& ms) { return *this = ms; }

ScaledTime& ScaledTime::operator=(const MicroTime& time) {
    // Rescaled straight from microseconds: going through whole milliseconds
    // would lose up to a millisecond at fine scales.
    fCount = RescaleLow(time.Value(), 1000000, fScale);
    return *this;
}

ScaledTime& ScaledTime::AssignMicroTime(const MicroTime& time) { return *this = time; }

Milliseconds ScaledTime::ToMilliseconds() const { return Milliseconds(RescaleLow(fCount, fScale, 1000)); }

// All 64 bits of the rescaled count are kept: cutting it to 32 bits would wrap
// any time beyond about 71 minutes.
MicroTime ScaledTime::ToMicroTime() const { return MicroTime(Rescale(fCount, fScale, 1000000)); }

namespace {

// Comparing a.count / a.scale with b.count / b.scale is the same as comparing these products, as
// scales are positive. For 3 at scale 2 and 4 at scale 3 they are 9 and 8, so the first is later.
// Double keeps the product from wrapping at 32 bits.
double CrossProduct(const ScaledTime& a, const ScaledTime& b) {
    return static_cast<double>(a.Count()) * static_cast<double>(b.Scale());
}

}  // namespace

bool ScaledTime::Less(const ScaledTime& a, const ScaledTime& b) {
    if (a.fScale == b.fScale) return a.fCount < b.fCount;
    return CrossProduct(a, b) < CrossProduct(b, a);
}

bool ScaledTime::LessOrEqual(const ScaledTime& a, const ScaledTime& b) {
    // The cross products are whole numbers, so "equal within 1e-15" is equal.
    return !Less(b, a);
}

bool ScaledTime::Equal(const ScaledTime& a, const ScaledTime& b) {
    if (a.fScale == b.fScale) return a.fCount == b.fCount;
    const double difference = CrossProduct(a, b) - CrossProduct(b, a);
    return difference < 1e-15 && difference > -1e-15;
}

ScaledTime& ScaledTime::Add(const ScaledTime& other) {
    // The sum wraps modulo 2^32.
    if (fScale == other.fScale) fCount += other.fCount;
    return *this;
}

ScaledTime& ScaledTime::Subtract(const ScaledTime& other) {
    if (fScale == other.fScale && fCount >= other.fCount) fCount -= other.fCount;
    return *this;
}

// The result carries the scale of the value returned, so clamping can change the scale. The low
// bound is tested first and wins if the bounds are crossed.
ScaledTime ScaledTime::Clamp(const ScaledTime& t, const ScaledTime& low, const ScaledTime& high) {
    if (Less(t, low)) return low;
    if (Greater(t, high)) return high;
    return t;
}

// --- TimeSpan ---

TimeSpan::TimeSpan(bool start) {
    if (start) Start();
}

TimeSpan::~TimeSpan() = default;

TimeSpan& TimeSpan::Assign(const TimeSpan& other) {
    if (this != &other) *this = other;
    return *this;
}

bool operator==(const TimeSpan& a, const TimeSpan& b) {
    // Compares the stored state, not the elapsed time: a running and a stopped span differ even
    // when both have reached 500 ms.
    return a.fRunning == b.fRunning && a.fStart == b.fStart && a.fAccumulated == b.fAccumulated;
}

void TimeSpan::Start() {
    // A second start must not move fStart, or the time already run in this period would be lost.
    if (fRunning != 0) return;
    fRunning = 1;
    fStart = Milliseconds::Now();
}

void TimeSpan::Stop() {
    // Without this test a repeated stop would add the whole clock reading, because fStart is 0 by
    // then.
    if (fRunning == 0) return;
    fRunning = 0;
    fAccumulated += Milliseconds::Now() - fStart;
    // Cleared so that stopped spans with the same total compare equal.
    fStart = 0;
}

void TimeSpan::Toggle() {
    if (fRunning != 0) {
        Stop();
    } else {
        Start();
    }
}

void TimeSpan::Reset() {
    // A running span is stopped here without its current period being added.
    fRunning = 0;
    fStart = 0;
    fAccumulated = 0;
}

Milliseconds TimeSpan::Elapsed() const {
    if (fRunning == 0) return fAccumulated;
    // With 300 accumulated, a start at 1000 and a clock at 1250 this gives 550; nothing is stored,
    // so the span runs on.
    return fAccumulated + (Milliseconds::Now() - fStart);
}

// 3,725,000 ms is passed as 3725 seconds, not split into hours and minutes.
TimeOfDay Milliseconds::ToTimeOfDay() const { return TimeOfDay(0, 0, fCount / 1000); }
