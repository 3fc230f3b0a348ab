#pragma once
// The user's mailbox file: opening, loading into the ring, and writing the
// ring back; and the text form of one message, shared with delivery.

#include <string>
#include <string_view>

#include "store/Message.h"

namespace store {

// The mailbox text of one message, CR LF line ends and its form-feed end line.
// A line feed or Ctrl-Z inside a field is written as a space, and a body line
// of exactly one form feed as a form feed and a space, so that no message
// can cut or end the mailbox.
std::string FormatMessage(const Message& message);
// Appends CurrentMessage in mailbox form to F (the caller writes F out).
void WriteMessage(std::string& f);
class BlockOutput;
// The same for a writer that takes bytes where they stand: the text made
// for the message goes to Out's text, and the bytes it keeps from a load
// (its lines, and its header lines too while they stand there as written)
// are given to Out where they stand. The bytes are those WriteMessage makes.
void WriteMessage(BlockOutput& out);

// Makes sure the mailbox can be read, creating it (exclusively, read-only
// and hidden) only when it does not exist; code 1 otherwise.
void OpenMailbox();
// Reads the mailbox into the ring: the first Skip messages are only counted
// while the file is the one last seen plus appends. After any other change
// (another run of this user wrote it) the file is merged, message by
// message, against the file as this run last loaded or wrote it: what the
// file has beyond that joins the ring, what it lacks leaves the ring unless
// this run changed it, and flags either run took off stay off.
void LoadMailbox(long skip);

// What a message does when first seen (a receipt, a read notice, a file
// offered) must happen once, however many runs of the user show it. Under
// the caller's lock: merges what other runs wrote, keeping the current
// message current; when it still stands and carries any of Letters, takes
// them off it and rewrites the mailbox, so that any other run finds them
// gone. Taken: the letters this run is to act on; Gone: another run deleted
// the message, which has left the ring.
struct LetterClaim {
    MessageFlags Taken;
    bool Gone = false;
};
LetterClaim ClaimLetters(std::string_view letters);
// Whether the run goes on after a rewrite: at its end nothing is kept of
// what was written.
enum class RewriteUse { RunGoesOn, RunEnds };
// Reads new arrivals, then writes the ring to RewriteTempPath(), flushes it
// and renames it over the mailbox; code 9 on any failure, the old mailbox
// left whole.
void RewriteMailbox(RewriteUse use = RewriteUse::RunGoesOn);
// The same, false instead of code 9: for a caller that must end otherwise.
bool TryRewriteMailbox(RewriteUse use = RewriteUse::RunGoesOn);
void StampMessage();
std::string TodayText();

// True when the mailbox file has changed in any way since this run last read
// or wrote it: appended to, replaced by another file, rewritten in place or
// removed. False only while it is exactly as last seen.
bool MailboxReplacedSinceLastSeen();
// The fixed file beside the mailbox that a rewrite is written to before it
// is renamed over the mailbox: the mailbox's name and RewriteExtension.
inline constexpr std::string_view RewriteExtension = ".NEW";
std::string RewriteTempPath();
// Forgets what the last load or rewrite saw (tests).
void ResetMailboxState();

} // namespace store
