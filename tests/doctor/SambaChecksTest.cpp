// Shares of the mail directory in testparm's listing: which reach it, and
// what their options do to the attributes and to client caching.

#include <gtest/gtest.h>

#include "doctor/SambaChecks.h"

namespace {

// The part of testparm -s -v's [global] that the checks read, at Samba's
// defaults.
const std::string Global = "[global]\n"
                           "\tfake oplocks = No\n"
                           "\tkernel oplocks = No\n"
                           "\tlevel2 oplocks = Yes\n"
                           "\tmap archive = Yes\n"
                           "\tmap hidden = No\n"
                           "\tmap readonly = No\n"
                           "\tmap system = No\n"
                           "\toplocks = Yes\n"
                           "\tpath = \n"
                           "\tsmb2 leases = Yes\n"
                           "\tstore dos attributes = Yes\n";

// Option lines without a section header, to be appended to a share that a test has already opened.
const std::string ReadmeShare = "\tlevel2 oplocks = No\n\tmap archive = No\n\toplocks = No\n";

// Runs the check on Global followed by the given sections, so a test states only the options that
// differ from the defaults. Notes are replaced, not added to, so a vector used twice holds the
// second run's notes alone.
std::vector<std::string> Problems(const std::string& shares, bool privateSetUp = false,
                                  std::vector<std::string>* notes = nullptr) {
    doctor::Findings findings;
    std::vector<std::string> noted;
    doctor::CheckSambaShares("/srv/mail/", privateSetUp, Global + shares, findings, noted);
    if (notes) *notes = noted;
    std::vector<std::string> problems;
    // Problem and cure are joined so that one search can look for either.
    for (const auto& finding : findings) problems.push_back(finding.Problem + " | " + finding.Fix);
    return problems;
}

// A share's own value wins over the global one, an option set in neither place reads as empty, and
// [global] itself is not listed as a share.
TEST(SambaListing, ShareValuesFallBackToGlobalOnes) {
    const auto shares = doctor::ParseSambaListing(Global + "[mail]\n\tpath = /srv/mail\n\toplocks = No\n");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].Name, "mail");
    EXPECT_EQ(shares[0].Value("path"), "/srv/mail");
    EXPECT_EQ(shares[0].Value("oplocks"), "No");
    EXPECT_EQ(shares[0].Value("smb2 leases"), "Yes");
    EXPECT_EQ(shares[0].Value("no such option"), "");
}

TEST(SambaShares, OnlySharesThatReachTheMailDirectoryAreJudged) {
    struct Case {
        const char* Section;
        size_t Findings;
    } cases[] = {
        {"[mail]\n\tpath = /srv/mail\n", 1},           // the defaults let clients cache
        {"[mail]\n\tpath = /srv/mail/\n", 1},
        {"[srv]\n\tpath = /srv\n", 1},                 // a directory above reaches it too
        {"[all]\n\tpath = /\n", 1},
        {"[backup]\n\tpath = /srv/mailbackup\n", 0},   // only a name that begins alike
        {"[homes]\n\tpath = /srv/mail/%U\n", 0},
        {"[print]\n\tpath = /srv/mail\n\tprintable = Yes\n", 0},
        {"[off]\n\tpath = /srv/mail\n\tavailable = No\n", 0},
        {"[mail]\n\tpath = /srv/mail\n\tkernel oplocks = Yes\n", 0},
    };
    // The findings counted here come from the default oplocks. Paths are compared by whole
    // components: /srv and / contain the mail directory, while /srv/mailbackup merely starts with
    // the same letters and /srv/mail/%U lies below it. Printable and unavailable shares are passed
    // over, and kernel oplocks = Yes lifts the caching finding.
    for (const Case& c : cases) EXPECT_EQ(Problems(c.Section).size(), c.Findings) << c.Section;
}

TEST(SambaShares, TheShareAsReadmeDefinesItHasNoFindingButTheClockRule) {
    std::vector<std::string> notes;
    EXPECT_TRUE(Problems("[mail]\n\tpath = /srv/mail\n" + ReadmeShare, false, &notes).empty());
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("[mail] reaches /srv/mail/: its workstations must take their time from this host"),
              std::string::npos)
        << notes[0];
    // The same vector is passed again: it held the clock note, so finding it empty shows that a
    // share elsewhere produces none.
    Problems("[backup]\n\tpath = /srv/backup\n", false, &notes);
    EXPECT_TRUE(notes.empty());
}

TEST(SambaShares, AttributesOutsideUserDosattribAreNamed) {
    // oplocks = No keeps the caching finding away, so the one finding left is about attributes.
    // Map archive is named because its global default is Yes.
    const auto mapped = Problems("[mail]\n\tpath = /srv/mail\n\tstore dos attributes = No\n\toplocks = No\n");
    ASSERT_EQ(mapped.size(), 1u);
    EXPECT_NE(mapped[0].find("[mail] (/srv/mail) keeps the DOS attributes in permission bits (map archive)"),
              std::string::npos)
        << mapped[0];
    // Turning map archive off as well leaves no mapping to permission bits, so the attributes are
    // lost altogether and the wording changes.
    const auto none = Problems("[mail]\n\tpath = /srv/mail\n\tstore dos attributes = No\n\tmap archive = No\n"
                               "\toplocks = No\n");
    ASSERT_EQ(none.size(), 1u);
    EXPECT_NE(none[0].find("keeps no DOS attributes"), std::string::npos) << none[0];
    EXPECT_NE(none[0].find("store dos attributes = yes"), std::string::npos) << none[0];
}

TEST(SambaShares, ClientCachingIsNamedWithItsCure) {
    const auto cached = Problems("[mail]\n\tpath = /srv/mail\n");
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_NE(cached[0].find("lets its clients cache files (oplocks and SMB2 leases)"), std::string::npos) << cached[0];
    EXPECT_NE(cached[0].find("oplocks = no, level2 oplocks = no"), std::string::npos) << cached[0];
    // Fake oplocks are judged on their own: the README options switch the ordinary ones off, yet a
    // finding remains.
    const auto faked = Problems("[mail]\n\tpath = /srv/mail\n\tfake oplocks = Yes\n" + ReadmeShare);
    ASSERT_EQ(faked.size(), 1u);
    EXPECT_NE(faked[0].find("fake oplocks = no"), std::string::npos) << faked[0];
}

TEST(SambaShares, APrivateMailDirectoryMustNotBeShared) {
    std::vector<std::string> notes;
    // With the same options and a directory that is not private there would be no finding and one
    // clock note. Here the sharing itself is the finding, and the advice about clocks is withheld.
    const auto problems = Problems("[mail]\n\tpath = /srv/mail\n" + ReadmeShare, true, &notes);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(notes.empty());
    EXPECT_NE(problems[0].find("reaches the private mail directory /srv/mail/"), std::string::npos) << problems[0];
}

} // namespace
