// Date stamps of new messages.

#include "datetime/DateTime.h"
#include "frame/Text.h"
#include "store/Mailbox.h"
#include "store/MailboxReader.h"
#include "store/Ring.h"

namespace store {

std::string TodayText() {
    datetime::CalendarDate today = datetime::Today();
    return frame::Cut(datetime::DayName(today) + ", " + datetime::DateText(today), 80);
}

// Needs a current message, since Current() asserts one. Only the first five characters of the time
// are kept, and the whole stamp is cut to DateStampWidth.
void StampMessage() {
    Current().DateStamp = frame::Cut(datetime::TimeText().substr(0, 5) + " - " + TodayText(), DateStampWidth);
}

} // namespace store
