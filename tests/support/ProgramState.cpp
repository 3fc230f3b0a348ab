/*
 * Returns the program's namespace-level state, spread over several modules, to fixed starting
 * values so that one test does not see what an earlier one left. ProgramTest runs it before and
 * after each test. Nothing is discovered automatically: a new program-wide variable needs its own
 * line here, or its value carries over to the next test in the same process.
 */
#include "ProgramState.h"

#include "addressing/DistLists.h"
#include "app/ShellChoice.h"
#include "addressing/Expansion.h"
#include "addressing/Prompt.h"
#include "console/ScreenSave.h"
#include "console/TextEditor.h"
#include "delivery/Compose.h"
#include "delivery/Deliver.h"
#include "frame/Program.h"
#include "netware/Locking.h"
#include "netware/NetWare.h"
#include "platform/Clock.h"
#include "platform/Faults.h"
#include "platform/MountInfo.h"
#include "platform/Host.h"
#include "platform/MailDirAt.h"
#include "platform/Pause.h"
#include "platform/Shell.h"
#include "platform/TermIo.h"
#include "screen/MailboxScreen.h"
#include "screen/MessageView.h"
#include "store/Mailbox.h"
#include "store/Ring.h"

namespace testsupport {

void ResetProgramState() {
    netware::ReleaseAllLocks();
    netware::ResetNetWare();
    netware::ResetLockSweeps();
    platform::ForgetMountAnswers();
    app::ForgetShellChoice();
    platform::SetHost(nullptr);

    // The keyboard and clock pointers may refer to members of a test fixture, so they must be
    // dropped before that fixture is destroyed.
    platform::ResetScreen();
    platform::SetKeyboard(nullptr);
    platform::SetClock(nullptr);
    platform::SetShell(nullptr);
    platform::SetHangupPending(false);
    platform::SetPauseHook({});
    platform::ClearFaults();
    platform::UsePrivateMailDirectoryForTest({}, -1);

    frame::UserId.clear();
    frame::MailDir.clear();
    frame::MailboxPath.clear();
    frame::StartDirectory.clear();
    frame::FirstArg = 1;
    frame::CommandLineSend = false;
    frame::QuietRun = false;
    frame::CheckOnly = false;
    frame::HungUp = false;
    frame::StartAttr = 0x07;
    frame::Params.clear();

    store::ResetRing();
    store::ResetMailboxState();

    console::ResetScreenSlots();
    console::EditTitle.clear();
    console::DeletedLine.clear();

    addressing::ClearAddressees();
    // Each slot is emptied in place by reference; the table itself keeps its slots.
    for (auto& slot : addressing::AddresseeTable) slot.clear();
    addressing::AddressText.clear();
    addressing::DistLines.clear();

    delivery::TransferName.clear();
    delivery::TransferTemp.clear();
    delivery::FileNameText.clear();

    screen::CommandKey = 'N';
    screen::OfferedCommands.reset();
    screen::SenderName.clear();
}

} // namespace testsupport
