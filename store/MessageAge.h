#pragma once
// A message older than 60 days counts as unread again on every load.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "datetime/DateTime.h"
#include "store/Message.h"

namespace store {

inline constexpr int OldAfterDays = 60;

// The age rule over the messages of one load, in file order. Each date is
// read from its DateStamp (after the time and " - "), with the previous
// message's date for the fields it does not give; Today is read once for the
// whole load.
class AgeRule {
public:
    explicit AgeRule(datetime::CalendarDate today);
    // Adds U when the message's date is more than 60 days before today.
    void Apply(Message& message);
    // For a part of a mailbox read apart from the messages before it: Apply
    // only when the date text gives the whole date itself, so that the
    // dates before play no part; false, with nothing changed, otherwise.
    // Once it has applied, the rule stands as it would after the messages
    // before.
    bool ApplyWhenWhole(Message& message);

private:
    // Mailboxes hold runs of messages stamped on the same day, and many on
    // the same few days: a date text once read whole (so not taken from the
    // previous message) is not read again while it stays in a small table
    // (one place for each text, by a cheap hash of it), and the last one
    // found is tried first. Fixed, so that a mailbox of all different
    // dates costs no more than the reading.
    struct KnownDate {
        char Text[25];
        uint8_t Size = 0;   // 0: unused (an empty text is never kept)
        datetime::CalendarDate Date;
        int32_t Day = 0;    // its day number
        bool Holds(std::string_view text) const;
    };
    static constexpr size_t KnownPlaces = 256;
    static size_t PlaceOf(std::string_view text);
    // The day number of the date the text gives, which becomes the
    // previous date; with WholeOnly, none for a text that leaves a field to
    // the previous date.
    std::optional<int32_t> DayOf(std::string_view dateText, bool wholeOnly);
    static std::string_view DateTextOf(const Message& message);

    datetime::CalendarDate today_;
    int32_t todayNumber_;
    datetime::CalendarDate previous_;
    std::array<KnownDate, KnownPlaces> known_{};
    size_t last_ = 0;   // the place of the last date found or read whole
};

} // namespace store
