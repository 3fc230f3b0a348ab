/*
 * Turns a message's date stamp into a day number and adds U to its flags when that day lies too
 * far before today. Both entry points cut the date text from the stamp and pass it to one lookup,
 * which tries the kept dates before it parses. The lookup carries each date over to the next
 * message, so messages must come in file order.
 */
#include "store/MessageAge.h"

#include <cstring>

namespace store {

AgeRule::AgeRule(datetime::CalendarDate today)
    : today_(today), todayNumber_(datetime::DayNumber(today)), previous_(today) {}

bool AgeRule::KnownDate::Holds(std::string_view text) const {
    return Size != 0 && Size == text.size() && std::memcmp(Text, text.data(), Size) == 0;
}

size_t AgeRule::PlaceOf(std::string_view text) {
    // The first, middle and last eight bytes: the texts of one table differ
    // in the day, which may stand anywhere in them.
    uint64_t first = 0, middle = 0, last = 0;
    const size_t n = text.size();
    // For 21 bytes the loads start at 0, 6 and 13, which covers them all. A clash of places only
    // costs another reading, as Holds compares the full text.
    if (n >= 8) {
        std::memcpy(&first, text.data(), 8);
        std::memcpy(&middle, text.data() + (n - 8) / 2, 8);
        std::memcpy(&last, text.data() + n - 8, 8);
    } else if (n != 0) {
        std::memcpy(&first, text.data(), n);
    }
    uint64_t h = (first * 0x9E3779B97F4A7C15ull) ^ (middle * 0xC2B2AE3D27D4EB4Full) ^ (last + n);
    h *= 0x165667B19E3779F9ull;
    return static_cast<size_t>(h >> 56) % KnownPlaces;
}

std::optional<int32_t> AgeRule::DayOf(std::string_view dateText, bool wholeOnly) {
    if (!known_[last_].Holds(dateText)) {
        const size_t place = PlaceOf(dateText);
        if (!known_[place].Holds(dateText)) {
            datetime::DateReading read = datetime::ReadDate(dateText, previous_, 1900 + today_.Year);
            // Leaves before previous_ changes, so a refused text has no effect on later ones.
            if (wholeOnly && !read.Whole) return std::nullopt;
            previous_ = read.Date;
            const int32_t day = datetime::DayNumber(read.Date);
            // A text that borrowed fields can mean another day after another message, so it is not
            // kept; last_ stays on its older entry.
            if (!read.Whole || dateText.empty() || dateText.size() > sizeof KnownDate::Text) return day;
            KnownDate& known = known_[place];
            std::memcpy(known.Text, dateText.data(), dateText.size());
            known.Size = static_cast<uint8_t>(dateText.size());
            known.Date = read.Date;
            known.Day = day;
        }
        last_ = place;
    }
    // A hit must set the previous date as a reading does, since the next text may borrow from it.
    previous_ = known_[last_].Date;
    return known_[last_].Day;
}

std::string_view AgeRule::DateTextOf(const Message& message) {
    std::string_view stamp = message.DateStamp;
    return stamp.size() > 8 ? stamp.substr(8, sizeof KnownDate::Text) : std::string_view();
}

// Day numbers in full width: the 16-bit difference wraps for a date about
// ninety years back and would leave such a message alone.
void AgeRule::Apply(Message& message) {
    // With today as day 1000, day 940 is left alone and day 939 gets U.
    if (todayNumber_ - *DayOf(DateTextOf(message), false) > OldAfterDays) message.Flags.Add('U');
}

bool AgeRule::ApplyWhenWhole(Message& message) {
    const std::optional<int32_t> day = DayOf(DateTextOf(message), true);
    if (!day) return false;
    if (todayNumber_ - *day > OldAfterDays) message.Flags.Add('U');
    return true;
}

} // namespace store
