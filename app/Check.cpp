#include "app/Check.h"

#include <cerrno>

#include "frame/AttrSpec.h"
#include "frame/FatalError.h"
#include "frame/Program.h"
#include "platform/BlockIo.h"
#include "platform/DosAttrib.h"
#include "platform/Errors.h"

namespace app {

void CheckForNewMail() {
    const std::string& path = frame::MailboxPath;
    // Only a mailbox that is not there counts as no new mail; anything else
    // that stops the look must not pass for that answer. The name is looked
    // at itself: a symbolic link (one leading nowhere too), a directory or a
    // FIFO there is no mailbox a run could open, and says nothing of its
    // target's attributes.
    int err = platform::PlainFileError(path);
    if (err == ENOENT) frame::EndWithStatus(frame::ExitNoNewMail);
    if (err != 0) platform::RaiseIoFailure(err, path);
    auto attr = platform::GetDosAttributes(path, &err);
    if (!attr) platform::RaiseIoFailure(err != 0 ? err : EIO, path);
    frame::EndWithStatus((*attr & frame::AttrArchive) ? 0 : frame::ExitNoNewMail);
}

} // namespace app
