// Feeds arbitrary bytes to the mailbox reader. Whatever the bytes, reading
// must stay inside them, the age rule must cope with any date text, the
// stored form written from what was read must read back the same, a
// message whose lines stay in the buffer must write as one with its own,
// and the identity read must be the one worked out from the ring's fields
// and from the written form.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "datetime/DateTime.h"
#include "store/Mailbox.h"
#include "store/MailboxReader.h"
#include "store/MessageAge.h"
#include "store/StoredCopies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly Size bytes, so that any read past them is caught.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string_view input(bytes);

    std::string written;
    store::AgeRule age(datetime::CalendarDate{126, 12, 22});
    store::MailboxReader reader(input);
    store::MessageView view;
    store::Message loaded;
    while (reader.Next(view, &loaded)) {
        if (view.Begin >= view.End || view.End > input.size()) std::abort();
        store::Message m = store::ToMessage(view);
        written += store::FormatMessage(m);
        // Lines left in the buffer, as a load keeps them, write the same.
        if (store::FormatMessage(loaded) != store::FormatMessage(m) || !(loaded == m)) std::abort();
        if (store::IdentityAsHeld(loaded) != view.Identity || store::IdentityAsHeld(m) != view.Identity ||
            store::IdentityAsWritten(m) != view.Identity)
            std::abort();
        age.Apply(m);
    }

    auto first = store::ParseMailbox(input);
    auto again = store::ParseMailbox(written);
    if (first != again) std::abort();
    std::string rewritten;
    for (const store::Message& m : again) rewritten += store::FormatMessage(m);
    if (rewritten != written) std::abort();
    return 0;
}
