/*
 * Keeps a calendar date as a single Julian day number and converts it to and from year, month and
 * day, texts and stored records. JulianDayOf and JulianDayToDate do the calendar arithmetic, and
 * the other date methods go through them. JulianDayOf clamps bad input instead of refusing it, so
 * the constructor and Set check with IsValidDate first. Times of day are counts of seconds that
 * are cut to one day for display. Today's date comes from the environment's clock.
 */
#include "core/Date.h"

#include "core/CoreEnvironment.h"
#include "core/Milliseconds.h"
#include "host/Clock.h"

namespace {

constexpr int32_t kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Our own table: the texts the game shows are English whatever the machine's
// language, so the month name does not come from the system locale.
constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

constexpr int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : (value > high ? high : value);
}

// The decimal text of a number with '0's put in front up to two characters.
String PaddedNumber(int32_t value) {
    String text(value);
    const uint32_t length = text.Length();
    // The test also protects the unsigned subtraction, which would wrap for a text of three or
    // more characters. 7 becomes "07"; 12 stays as it is.
    if (length < 2) text.PrependChars('0', 2 - length);
    return text;
}

uint32_t LocalJulianDay() {
    // Asked through the environment, so an installed fake clock decides what today is.
    const kestro::host::LocalDateTime now = GetCoreEnvironment().Clock().LocalNow();
    return Date::JulianDayOf(now.year, now.month, now.day);
}

}  // namespace

// --- Days and Seconds ---

Days::Days(const Date& a, const Date& b) : fCount(TimeCount::Distance(a.Value(), b.Value())) {}

Seconds Days::ToSeconds() const { return Seconds(fCount * TimeOfDay::kSecondsPerDay); }

void Days::Difference(const Date& a, const Date& b, uint32_t& out) { out = TimeCount::Distance(a.Value(), b.Value()); }

Seconds::Seconds(const TimeOfDay& a, const TimeOfDay& b) : fCount(TimeCount::Distance(a.Value(), b.Value())) {}

Milliseconds Seconds::ToMilliseconds() const { return Milliseconds(fCount * 1000); }

uint32_t Seconds::Difference(const TimeOfDay& a, const TimeOfDay& b, uint32_t& out) {
    out = TimeCount::Distance(a.Value(), b.Value());
    return out;
}

// --- TimeOfDay ---

Milliseconds TimeOfDay::ToMilliseconds() const { return Milliseconds(fCount * 1000); }

String TimeOfDay::ToText() const {
    // Whole days are dropped, so the text is a clock time and not a duration. The hour is not
    // padded: 3660 seconds read "1:01".
    const uint32_t clock = fCount % kSecondsPerDay;
    String text;
    text.Format("%s:%s", String(static_cast<int32_t>(clock / 3600)),
                PaddedNumber(static_cast<int32_t>(clock % 3600 / 60)));
    return text;
}

String TimeOfDay::ToTextWithSeconds() const {
    String text;
    // Adds the seconds to ToText's result: 3661 gives "1:01:01".
    text.Format("%s:%s", ToText(), PaddedNumber(static_cast<int32_t>(fCount % kSecondsPerDay % 3600 % 60)));
    return text;
}

String TimeOfDay::ToText12() const {
    const uint32_t clock = fCount % kSecondsPerDay;
    const uint32_t hour = clock / 3600;
    // Hour 0 reads 12 AM and hour 12 reads 12 PM; 13 becomes 1 PM.
    const uint32_t hour12 = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
    String text;
    text.Format("%s:%s %s", String(static_cast<int32_t>(hour12)), PaddedNumber(static_cast<int32_t>(clock % 3600 / 60)),
                hour < 12 ? "AM" : "PM");
    return text;
}

// --- Date ---

Date::Date(int32_t year, int32_t month, int32_t day) {
    // An impossible date must not reach JulianDayOf, which would clamp it and turn 31 April into
    // 30 April.
    if (IsValidDate(year, month, day)) fJulianDay = JulianDayOf(year, month, day);
}

Date& Date::operator=(const Date& other) { return Assign(other); }

Date& Date::Assign(const Date& other) {
    if (this != &other) fJulianDay = other.fJulianDay;
    return *this;
}

bool Date::Set(int32_t year, int32_t month, int32_t day) {
    // On failure the date held so far is kept.
    if (!IsValidDate(year, month, day)) return false;
    fJulianDay = JulianDayOf(year, month, day);
    return true;
}

int32_t Date::Year() const {
    int32_t year = 0, month = 0, day = 0;
    JulianDayToDate(fJulianDay, &year, &month, &day);
    return year;
}

int32_t Date::Month() const {
    int32_t year = 0, month = 0, day = 0;
    JulianDayToDate(fJulianDay, &year, &month, &day);
    return month;
}

int32_t Date::Day() const {
    int32_t year = 0, month = 0, day = 0;
    JulianDayToDate(fJulianDay, &year, &month, &day);
    return day;
}

void Date::GetYearMonthDay(int32_t& year, int32_t& month, int32_t& day) const {
    // One decoding yields all three parts, while Year, Month and Day each repeat the whole
    // calculation for one of them.
    JulianDayToDate(fJulianDay, &year, &month, &day);
}

bool Date::IsLeapDay() const {
    int32_t year = 0, month = 0, day = 0;
    JulianDayToDate(fJulianDay, &year, &month, &day);
    return month == 2 && day == 29;
}

uint32_t Date::SetToday() {
    fJulianDay = LocalJulianDay();
    return fJulianDay;
}

uint32_t Date::SetFixed() {
    // Independent of the clock, so the result is the same on every run: day number 2440143.
    fJulianDay = JulianDayOf(1968, 10, 13);
    return fJulianDay;
}

String Date::ToText() const {
    int32_t year = 0, month = 0, day = 0;
    JulianDayToDate(fJulianDay, &year, &month, &day);
    String text;
    // Month first, and only the year is padded: 5 March 2007 reads "3/5/07".
    text.Format("%lu/%lu/%s", month, day, PaddedNumber(year % 100));
    return text;
}

String Date::MonthName() const {
    const int32_t month = Month();
    // Keeps month - 1 inside the twelve names.
    if (month < kMinMonth || month > kMaxMonth) return String();
    return String(kMonthNames[month - 1]);
}

String Date::ToLongText() const {
    int32_t year = 0, month = 0, day = 0;
    JulianDayToDate(fJulianDay, &year, &month, &day);
    // The year is shown signed: a day number before year 1 (day 0, say, which
    // subtraction can reach) then reads "-4713" rather than a ten-digit number.
    String text;
    text.Format("%s %lu, %ld", MonthName(), day, year);
    return text;
}

void Date::WriteTo(RecordStream* stream, uint32_t tag) const {
    if (stream == nullptr) return;
    // Writer and reader both take the record's size from StoredSize, so its 4 bytes and the single
    // long must change together.
    RecordWriter writer(stream, tag, StoredSize(stream->Format()));
    writer.WriteLong(fJulianDay);
    writer.Close();
}

void Date::ReadFrom(RecordStream* stream, uint32_t tag, CNeoObjectStore*) {
    if (stream == nullptr) return;
    RecordReader reader(stream, tag, StoredSize(stream->Format()));
    // Taken without a range check, since JulianDayToDate has a date for every 32-bit day number.
    fJulianDay = reader.ReadLong();
}

uint32_t Date::StoredSize(const CNeoFormat*) const { return 4; }

bool Date::IsValidDate(int32_t year, int32_t month, int32_t day) {
    // DaysInMonth answers 0 for a year or month out of range, which no valid day can satisfy, so
    // this checks all three parts. Mind that it takes the month before the year.
    return day >= kMinDay && day <= DaysInMonth(month, year);
}

int32_t Date::DaysInMonth(int32_t month, int32_t year) {
    if (year < kMinYear || year > kMaxYear || month < kMinMonth || month > kMaxMonth) return 0;
    return month == 2 && IsLeapYearOf(year) ? 29 : kMonthLengths[month - 1];
}

// 2024 and 2000 are leap years, 1900 is not.
bool Date::IsLeapYearOf(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Fliegel and Van Flandern (1968), divisions truncating toward zero.
uint32_t Date::JulianDayOf(int32_t year, int32_t month, int32_t day) {
    // Year and month are clamped before the day because the day's upper limit depends on them;
    // with a month still out of range that limit would be 0. 30 February 2023 ends up as 28
    // February.
    year = Clamp(year, kMinYear, kMaxYear);
    month = Clamp(month, kMinMonth, kMaxMonth);
    day = Clamp(day, kMinDay, DaysInMonth(month, year));
    // 1 for January and February, otherwise 0. Those two months count as the end of the previous
    // year, which puts the leap day last.
    const int32_t a = (14 - month) / 12;
    // For 13 October 1968 the terms are -51 + 2472012 + 244 + 13 - 32075 = 2440143. The century
    // term is negative, so it relies on division truncating toward zero: -6868 / 100 is -68.
    const int32_t julianDay = ((a - year - 4900) / 100 * 3) / 4 + 1461 * (year + 4800 - a) / 4 +
                              367 * (month - 2 + 12 * a) / 12 + day - 32075;
    return static_cast<uint32_t>(julianDay);
}

// The inverse formula of Fliegel and Van Flandern. It is worked in 64 bits: in 32
// bits 4 x J overflows for day numbers above 536,802,842, which a stored record or
// day arithmetic can give; in 64 bits every unsigned 32-bit day number has its
// true calendar date.
void Date::JulianDayToDate(uint32_t julianDay, int32_t* year, int32_t* month, int32_t* day) {
    if (year == nullptr || month == nullptr || day == nullptr) return;
    const int64_t j = julianDay;
    // 400 Gregorian years have 146097 days, so n numbers the century. Day 2440143 gives n = 68 and
    // leaves l = 25063.
    const int64_t n = (4 * j + 274276) / 146097;
    int64_t l = j + 68569 - (146097 * n + 3) / 4;
    // The year within the century: 68 in the example, with l becoming 257 on the next line.
    const int64_t i = 4000 * (l + 1) / 1461001;
    l = l - 1461 * i / 4 + 31;
    // The month counted from March as 1. Here k is 8, and 257 - 244 gives day 13.
    const int64_t k = 80 * l / 2447;
    *day = static_cast<int32_t>(l - 2447 * k / 80);
    // 1 when k is 11 or 12, January or February, which moves the date into the next calendar year.
    // In the example it is 0, giving month 10 and year 100 * 19 + 68 = 1968.
    l = k / 11;
    *month = static_cast<int32_t>(k + 2 - 12 * l);
    *year = static_cast<int32_t>(100 * (n - 49) + i + l);
}

uint32_t Date::TodayJulianDay() { return LocalJulianDay(); }
