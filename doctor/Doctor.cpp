#include "doctor/Doctor.h"

#include <ostream>

#include "doctor/DirectoryChecks.h"
#include "doctor/FileChecks.h"
#include "frame/Text.h"
#include "platform/Environment.h"

namespace doctor {
namespace {

std::string MailDirectory() { return frame::MailDirectoryOf(platform::GetEnv("MAIL").value_or("")); }

} // namespace

int RunDoctor(std::ostream& out, std::ostream& err, bool fix) {
    const std::string dir = MailDirectory();
    if (dir.empty()) {
        err << "Error 3: No MAIL variable specified.  Unable to continue\n";
        return ExitDoctorNoMail;
    }
    Findings findings;
    const auto look = CheckDirectory(dir, findings);
    if (look && look->FilesVisible) CheckFiles(dir, look->Status, look->Private, fix, findings);
    if (look && !look->FilesVisible)
        out << "This is a private mail directory; only root can look inside: run dirmail --doctor as root to "
               "check its files.\n";
    size_t fixed = 0;
    for (const Finding& finding : findings) {
        out << finding.Problem << (finding.Fixed ? "\n    fixed: " : "\n    fix: ") << finding.Fix << "\n";
        fixed += finding.Fixed ? 1 : 0;
    }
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
