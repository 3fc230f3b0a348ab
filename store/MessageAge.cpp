#include "store/MessageAge.h"

#include <string_view>

namespace store {

void AgeRule::Apply(Message& message) {
    std::string_view stamp = message.DateStamp;
    std::string_view dateText = stamp.size() > 8 ? stamp.substr(8, 25) : std::string_view();
    if (auto known = known_.find(dateText); known != known_.end()) {
        previous_ = known->second;
    } else {
        datetime::DateReading read = datetime::ReadDate(dateText, previous_, 1900 + today_.Year);
        previous_ = read.Date;
        if (read.Whole && known_.size() < MostKnownDates) known_.emplace(dateText, read.Date);
    }
    // Day numbers in full width: the 16-bit difference wraps for a date
    // about ninety years back and would leave such a message alone.
    long age = static_cast<long>(datetime::DayNumber(today_)) - datetime::DayNumber(previous_);
    if (age > OldAfterDays) message.Flags.Add('U');
}

} // namespace store
