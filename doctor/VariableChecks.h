#pragma once
// The variables that name the mail directory: DIRMAIL, and a MAIL beside it
// that the shell and the mail readers take for the user's mailbox file.

#include <string>
#include <vector>

#include "doctor/Finding.h"
#include "platform/Environment.h"

namespace doctor {

// Dir is the mail directory Setting gave (ending in "/"). A MAIL that names
// a directory too (DIRMAIL's or another) is a finding: bash reports mail in
// it at every prompt and mailx refuses it. A MAIL that names a mail spool
// beside DIRMAIL, and a mail directory named by MAIL alone, are notes.
void CheckVariables(const platform::MailDirSetting& setting, const std::string& dir, Findings& findings,
                    std::vector<std::string>& notes);

} // namespace doctor
