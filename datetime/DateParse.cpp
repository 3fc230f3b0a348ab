// Reading a date back from text, as stamps and typed dates write it.

#include "datetime/DateTime.h"

#include "platform/host/Clock.h"

#include <string>
#include <utility>

namespace datetime {
namespace {

// The reader's fields accumulate in 16-bit signed arithmetic: overlong digit
// runs wrap rather than grow, and then fail the range checks below.
int16_t Wrap16(int value) { return static_cast<int16_t>(value); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The longest text a caller can hand over; anything beyond is cut.
constexpr std::size_t MaxTextLength = 255;

class DateReader {
public:
    // Feeds one character; false once the rest of the text is to be ignored.
    bool Read(char ch) {
        for (;;) {
            Step step = Act(ch);
            if (step == Step::Stop) return false;
            if (step == Step::Next) return true;
        }
    }

    // CurrentYear places a short year; below 0 it is read from the clock.
    DateReading Finish(CalendarDate def, int currentYear) const;

private:
    enum class Step { Next, Again, Stop };

    Step Act(char ch);
    void ResolveMonth() {
        month_ = Wrap16(FindMonthName(word_));
        state_ = month_ > 0 ? 4 : 2;
    }
    void StartWord(char ch) { word_.assign(1, Upper(ch)); }
    static int16_t Times10Plus(int16_t v, char ch) { return Wrap16(v * 10 + (ch - '0')); }

    int16_t day_ = 0;
    int16_t month_ = 0;
    int16_t year_ = -1;
    int yearDigits_ = 0;
    int16_t weekday_ = -1;
    std::string word_;
    int state_ = 0;
};

DateReader::Step DateReader::Act(char ch) {
    const bool digit = IsDigit(ch);
    const bool letter = IsLetter(ch);
    switch (state_) {
    case 0:
        if (digit) { day_ = Wrap16(ch - '0'); state_ = 1; }
        else if (letter) { StartWord(ch); state_ = 7; }
        return Step::Next;
    case 1:
        if (digit) day_ = Times10Plus(day_, ch);
        else if (letter) { StartWord(ch); state_ = 6; }
        else state_ = 2;
        return Step::Next;
    case 2:
        if (digit) { month_ = Wrap16(ch - '0'); state_ = 3; }
        else if (letter) { StartWord(ch); state_ = 6; }
        return Step::Next;
    case 3:
        if (digit) month_ = Times10Plus(month_, ch);
        else state_ = 4;
        return Step::Next;
    case 4:
        if (digit) { year_ = Wrap16(ch - '0'); yearDigits_ = 1; state_ = 5; }
        return Step::Next;
    case 5:
        if (!digit) return Step::Stop;
        year_ = Times10Plus(year_, ch);
        ++yearDigits_;
        return Step::Next;
    case 6:
        // A word after a day number can only be a month.
        if (letter) { word_ += Lower(ch); return Step::Next; }
        ResolveMonth();
        return digit ? Step::Again : Step::Next;
    case 7:
        // A leading word is a month or a weekday.
        if (letter) { word_ += Lower(ch); return Step::Next; }
        month_ = Wrap16(FindMonthName(word_));
        if (month_ > 0) {
            state_ = 8;
            return digit ? Step::Again : Step::Next;
        }
        weekday_ = Wrap16(FindDayName(word_));
        if (digit) {
            // Digits glued to a weekday are not read.
            if (weekday_ >= 0) return Step::Stop;
            state_ = 0;
            return Step::Again;
        }
        state_ = 0;
        return Step::Next;
    case 8:
        // The number after a month name is its day.
        if (digit) { day_ = Wrap16(ch - '0'); state_ = 9; }
        return Step::Next;
    case 9:
        if (digit) day_ = Times10Plus(day_, ch);
        else state_ = 4;
        return Step::Next;
    default:
        return Step::Stop;
    }
}

DateReading DateReader::Finish(CalendarDate def, int currentYear) const {
    CalendarDate result = def;
    int16_t day = day_;
    int16_t month = month_;
    int16_t year = year_;
    if (Wrap16(day + month + year) >= 0) {
        if (month > 12 && day < 13) {
            std::swap(day, month);  // month first, as in 12/25/93
        }
        const bool dayGiven = day >= 1 && day <= 31;
        const bool monthGiven = month >= 1 && month <= 12;
        bool yearGiven = true;
        if (dayGiven) result.Day = static_cast<uint8_t>(day);
        if (monthGiven) result.Month = static_cast<uint8_t>(month);
        if (yearDigits_ >= 1 && yearDigits_ <= 2) {
            // A short year is placed around the current year, which comes
            // from the platform clock (the one clock every subsystem reads),
            // so that stamps of this century do not read back as the last.
            if (currentYear < 0) currentYear = platform::TheClock().Now().Year;
            result.Year = WindowYear(year, currentYear);
        } else {
            if (year > 199) {
                year = Wrap16((year - 100) % 200);  // 1900 to 2099 become 0 to 199
            }
            yearGiven = year >= 0;
            if (yearGiven) result.Year = static_cast<uint8_t>(year);
        }
        return {DateFromDayNumber(DayNumber(result)), dayGiven && monthGiven && yearGiven};
    }
    if (weekday_ >= 0) {
        int delta = (weekday_ + 7 - DayOfWeek(result)) % 7;
        return {DateFromDayNumber(DayNumber(result) + delta), false};
    }
    return {def, false};
}

} // namespace

uint8_t WindowYear(int twoDigits, int currentYear) {
    const int first = currentYear - 50;
    int year = first + ((twoDigits - first) % 100 + 100) % 100;
    // A year byte holds 1900 to 2151 within the supported arithmetic.
    while (year < 1900) year += 100;
    while (year > 2151) year -= 100;
    return static_cast<uint8_t>(year - 1900);
}

DateReading ReadDate(std::string_view text, CalendarDate def, int currentYear) {
    DateReader reader;
    text = text.substr(0, MaxTextLength);
    bool reading = true;
    for (size_t i = 0; reading && i < text.size(); ++i) reading = reader.Read(text[i]);
    if (reading) reader.Read(' ');   // so that the last item is always ended
    return reader.Finish(def, currentYear);
}

CalendarDate StrToDate(std::string_view text, CalendarDate def) { return ReadDate(text, def, -1).Date; }

} // namespace datetime
