/*
 * Runs the checks in a fixed order and turns their results into one report and an exit status.
 * They share one list of findings, printed in the order they were added, after the notes. The
 * later checks depend on the look at the directory: without it they are skipped, and where its
 * files cannot be seen only the checks of files and lock clocks are left out.
 */
#include "doctor/Doctor.h"

#include <ostream>

#include "doctor/ClusterChecks.h"
#include "doctor/DirectoryChecks.h"
#include "doctor/FileChecks.h"
#include "doctor/SambaChecks.h"
#include "doctor/VariableChecks.h"
#include "frame/Text.h"
#include "platform/Environment.h"
#include "platform/Printer.h"

namespace doctor {
namespace {

// A host that cannot print is no fault of the mail directory: the program
// lets File take Print's place there. Told, so the administrator knows
// why, but not counted as a finding.
void ReportPrinting(std::ostream& out) {
    const platform::PrintingState state = platform::PrintingOnThisHost();
    if (state == platform::PrintingState::Possible) return;
    out << "Note: printing is not possible on this host (" << platform::WhyNoPrinting(state)
        << "), so filing a message that must be printed (File) clears its P flag instead.\n    to print: "
        << (state == platform::PrintingState::NoLpr
                ? "apt-get install cups-bsd   (as root; then set a default printer with lpadmin -d <queue>)"
                : "lpadmin -d <queue>   (as root), or set PRINTER=<queue> for your own runs")
        << "\n";
}

} // namespace

int RunDoctor(std::ostream& out, std::ostream& err, bool fix) {
    const platform::MailDirSetting setting = platform::MailDirVariable();
    const std::string dir = frame::MailDirectoryOf(setting.Value.value_or(""));
    if (dir.empty()) {
        // A DIRMAIL that is set but gives no directory gets a message of its own; with no variable
        // set, or another one that gives none, the general message and the hint are printed.
        if (setting.Value && setting.Name == "DIRMAIL")
            err << "Error 3: " << frame::EmptyDirMailText << "\n";
        else
            err << "Error 3: " << frame::NoMailVariableText << "\n" << frame::SetDirMailHint << "\n";
        return ExitDoctorNoMail;
    }
    Findings findings;
    std::vector<std::string> notes;
    CheckVariables(setting, dir, findings, notes);
    for (const std::string& note : notes) out << note << "\n";
    const auto look = CheckDirectory(dir, setting.Name, findings);
    if (look && look->FilesVisible) CheckFiles(dir, look->Status, look->Private, fix, findings);
    if (look && look->FilesVisible) CheckLockClocks(dir, findings);
    std::vector<std::string> shareNotes;
    // Needs the directory but not a view of its files, so it also runs for a user who cannot look
    // inside.
    if (look) CheckSamba(dir, look->Private, findings, shareNotes);
    for (const std::string& note : shareNotes) out << note << "\n";
    Notes fileSystem;
    if (look) CheckClusterFileSystem(dir, look->FileSystem, fileSystem, findings);
    if (look && !look->FilesVisible)
        out << "This is a private mail directory; only root can look inside: run dirmail --doctor as root to "
               "check its files.\n";
    for (const std::string& note : fileSystem) out << note << "\n";
    size_t fixed = 0;
    for (const Finding& finding : findings) {
        out << finding.Problem << (finding.Fixed ? "\n    fixed: " : "\n    fix: ") << finding.Fix << "\n";
        fixed += finding.Fixed ? 1 : 0;
    }
    ReportPrinting(out);
    // With three findings of which one was fixed, left is 2: the report says 1 problem fixed, then
    // 2 problems found, and the status is ExitDoctorFindings. When all were fixed the status is 0,
    // without the line that no problems were found.
    const size_t left = findings.size() - fixed;
    if (fixed > 0)
        out << fixed << (fixed == 1 ? " problem" : " problems") << " fixed in the mail directory " << dir << "\n";
    if (left == 0) {
        if (fixed == 0) out << "No problems found in the mail directory " << dir << "\n";
        return 0;
    }
    out << left << (left == 1 ? " problem" : " problems") << " found in the mail directory " << dir << "\n";
    return ExitDoctorFindings;
}

} // namespace doctor
