// A lock file left by a run that has ended, judged by its entry: the user's
// own, too short to hold an entry, stale in either direction, no lock entry
// at all, or standing.

#include <cstdio>

#include "NetWareFixture.h"

namespace nwtest {
namespace {

using namespace std::string_literals;

struct EntryCase {
    const char* What;
    std::string Contents;
    int Hour = 10, Minute = 30;
    // True is the setting for a list: a foreign entry that is stale by its time then stands, while
    // the user's own, short or malformed ones are still taken over.
    bool LeaveStale = false;
    std::string Id = "FRED";
    bool Held = false;
    std::string Shown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EntryCase; failures then name the case instead of dumping its bytes.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.What; }

class LockEntryRules : public NetWareTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(LockEntryRules, DecideTheLockAndWhatIsShown) {
    const EntryCase& c = GetParam();
    SetId(c.Id);
    Clock.Set({2026, 12, 22, c.Hour, c.Minute, 15});
    std::string target = Mail.Slash() + "ANN";
    std::string lockPath = target + ".LOK";
    // Written without CreateLockFile, so no flock is kept on it and LockMailbox goes on to judge
    // the contents.
    testsupport::WriteFile(lockPath, c.Contents);

    netware::LockMailbox(target, c.LeaveStale);

    EXPECT_EQ(netware::LockHeld, c.Held);
    EXPECT_EQ(netware::HoldsLock(target), c.Held);
    EXPECT_EQ(testsupport::Row(1), c.Shown);
    // If the lock is refused, the file must come out byte for byte as it went in.
    std::string after = c.Contents;
    if (c.Held) {
        // The new entry is written from the start; the file is not shortened.
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:15", c.Hour, c.Minute);
        std::string entry = time + "  Locked by "s + c.Id + '\0';
        // The tag is made from the entry including its NUL, and is placed right behind it.
        entry += netware::LockTag(entry);
        // The longer length wins: an empty file grows to the entry and tag, while the 91 bytes of
        // NulBeyond79BytesIsNotSeen keep any tail that reaches past them.
        after.resize(std::max(after.size(), entry.size()));
        after.replace(0, entry.size(), entry);
    }
    EXPECT_EQ(testsupport::ReadFile(lockPath), after);
}

// The s suffix keeps the NUL as part of the string; converted from a plain literal, the text would
// end before it.
const std::string Bob3MinutesAgo = "10:27:00  Locked by BOB\0"s;

INSTANTIATE_TEST_SUITE_P(
    Cases, LockEntryRules,
    ::testing::Values(
        EntryCase{"ForeignFresh", Bob3MinutesAgo, 10, 30, false, "FRED", false, "10:27:00  Locked by BOB"},
        EntryCase{"ForeignSixMinutesOld", "10:24:00  Locked by BOB\0"s, 10, 30, false, "FRED", true,
                  "10:24:00  Locked by BOB - Old lock cleared"},
        EntryCase{"ForeignSixMinutesOldOnAList", "10:24:00  Locked by BOB\0"s, 10, 30, true, "FRED", false,
                  "10:24:00  Locked by BOB"},
        EntryCase{"TenMinutesAheadIsStale", "10:40:00  Locked by BOB\0"s, 10, 30, false, "FRED", true,
                  "10:40:00  Locked by BOB - Old lock cleared"},
        EntryCase{"FiveMinutesAheadStands", "10:35:00  Locked by BOB\0"s, 10, 30, false, "FRED", false,
                  "10:35:00  Locked by BOB"},
        EntryCase{"FiveMinutesBehindStands", "10:25:59  Locked by BOB\0"s, 10, 30, false, "FRED", false,
                  "10:25:59  Locked by BOB"},
        EntryCase{"BeforeMidnightIsStaleAfter", "23:58:00  Locked by BOB\0"s, 0, 2, false, "FRED", true,
                  "23:58:00  Locked by BOB - Old lock cleared"},
        EntryCase{"AfterMidnightIsStaleBefore", "00:02:00  Locked by BOB\0"s, 23, 58, false, "FRED", true,
                  "00:02:00  Locked by BOB - Old lock cleared"},
        EntryCase{"JustAfterMidnightStandsAtMidnight", "00:03:00  Locked by BOB\0"s, 0, 0, false, "FRED", false,
                  "00:03:00  Locked by BOB"},
        EntryCase{"OwnIsRenewedOverALongerOldEntry", "09:00:00  Locked by FRED\0ERICK\0"s, 10, 30, false, "FRED",
                  true, ""},
        EntryCase{"OwnIsRenewedOnAListToo", "09:00:00  Locked by FRED\0"s, 10, 30, true, "FRED", true, ""},
        EntryCase{"EmptyIsTakenOver", "", 10, 30, true, "FRED", true, ""},
        EntryCase{"EighteenBytesAreTakenOver", "10:29:00  Locked b", 10, 30, true, "FRED", true, ""},
        // Runs that name the user by ID and by login share one directory:
        // either spelling of the same mailbox is the user's own, even on a
        // list, where a foreign lock would stand.
        EntryCase{"OwnInTheLoginsSpellingIsRenewed", "09:00:00  Locked by fred\0"s, 10, 30, true, "FRED", true, ""},
        EntryCase{"OwnInTheIdsSpellingIsRenewed", "09:00:00  Locked by FRED\0"s, 10, 30, true, "fred", true, ""},
        EntryCase{"OwnLoginWithAFullStopIsRenewed", "09:00:00  Locked by j.smith\0"s, 10, 30, true, "JSMITH", true,
                  ""},
        EntryCase{"BobDoesNotTakeBobbysLoginLock", "10:29:00  Locked by bobby\0"s, 10, 30, true, "BOB", false,
                  "10:29:00  Locked by bobby"},
        EntryCase{"BobDoesNotTakeBobbysLock", "10:29:00  Locked by BOBBY\0"s, 10, 30, false, "BOB", false,
                  "10:29:00  Locked by BOBBY"},
        EntryCase{"BobbyDoesNotTakeBobsLock", "10:29:00  Locked by BOB\0"s, 10, 30, false, "BOBBY", false,
                  "10:29:00  Locked by BOB"},
        // No copy of the system writes a file without a NUL in its first 79
        // bytes or without ":" as its third byte: it holds no lock, even on
        // a list.
        EntryCase{"OwnNameFirstIsNoEntryAndNotOwn", " FRED\0"s + std::string(20, '.'), 10, 30, false, "FRED", true,
                  " FRED - Old lock cleared"},
        EntryCase{"EntryWithoutColonIsNoEntry", "10-29-00  Locked by BOB\0"s, 10, 30, false, "FRED", true,
                  "10-29-00  Locked by BOB - Old lock cleared"},
        EntryCase{"NoEntryIsTakenOverOnAListToo", "10-29-00  Locked by BOB\0"s, 10, 30, true, "FRED", true,
                  "10-29-00  Locked by BOB - Old lock cleared"},
        EntryCase{"NoEntryNamingTheUserIsTakenSilently", "10-29-00  Locked by FRED\0"s, 10, 30, true, "FRED", true,
                  ""},
        EntryCase{"GarbageWithoutNul", std::string(40, 'x'), 10, 30, false, "FRED", true, "- Old lock cleared"},
        EntryCase{"GarbageWithColonButNoNul", "ab:" + std::string(30, 'z'), 0, 4, false, "FRED", true,
                  "- Old lock cleared"},
        EntryCase{"LongerThan79BytesIsReadUpTo79", Bob3MinutesAgo + std::string(100, '#'), 10, 30, false, "FRED",
                  false, "10:27:00  Locked by BOB"},
        EntryCase{"NulBeyond79BytesIsNotSeen", "10:27:00  Locked by " + std::string(70, 'B') + "\0"s, 10, 30,
                  true, "FRED", true, "- Old lock cleared"}),
    [](const auto& info) { return std::string(info.param.What); });

} // namespace
} // namespace nwtest
