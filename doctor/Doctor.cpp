#include "doctor/Doctor.h"

#include <ostream>

#include "doctor/ClusterChecks.h"
#include "doctor/DirectoryChecks.h"
#include "doctor/FileChecks.h"
#include "frame/Text.h"
#include "platform/Environment.h"

namespace doctor {
namespace {

std::string MailDirectory() { return frame::MailDirectoryOf(platform::GetEnv("MAIL").value_or("")); }

} // namespace

int RunDoctor(std::ostream& out, std::ostream& err) {
    const std::string dir = MailDirectory();
    if (dir.empty()) {
        err << "Error 3: No MAIL variable specified.  Unable to continue\n";
        return ExitDoctorNoMail;
    }
    Findings findings;
    Notes notes;
    const auto look = CheckDirectory(dir, findings);
    if (look && look->FilesVisible) CheckFiles(dir, look->Status, look->Private, findings);
    if (look) CheckClusterFileSystem(dir, look->FileSystem, notes, findings);
    if (look && !look->FilesVisible)
        out << "This is a private mail directory; only root can look inside: run dirmail --doctor as root to "
               "check its files.\n";
    for (const std::string& note : notes) out << note << "\n";
    for (const Finding& finding : findings) out << finding.Problem << "\n    fix: " << finding.Fix << "\n";
    if (findings.empty()) {
        out << "No problems found in the mail directory " << dir << "\n";
        return 0;
    }
    out << findings.size() << (findings.size() == 1 ? " problem" : " problems") << " found in the mail directory "
        << dir << "\n";
    return ExitDoctorFindings;
}

} // namespace doctor
