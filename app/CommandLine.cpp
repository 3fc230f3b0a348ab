/*
 * Sorts the leading parameters into switches and operands, and holds the texts that explain the
 * command line. ScanCommandLine walks from parameter 1 and asks KindOfSwitch about each one, which
 * leaves words beginning with "/" to IsSlashSwitch. The scan only records what it finds in the
 * options it returns; it opens no file and changes no directory. It ends at the first word that is
 * no switch, so a "--quiet" after the file name is not taken as one.
 */
#include "app/CommandLine.h"

#include "frame/Program.h"

namespace app {

// True for the two characters alone: the directory is then the next parameter, which
// ScanCommandLine has to step over.
bool IsBareDirectorySwitch(std::string_view param) { return param == "/D" || param == "/d"; }

bool IsSlashSwitch(std::string_view param) {
    if (param.size() < 2 || param[0] != '/') return false;
    // "/" and one letter is always a switch, refused unless it is one.
    if (param.size() == 2) return true;
    if (param[1] != 'D' && param[1] != 'd') return false;
    // "/D" with an absolute directory, or with a name holding no "/"; what
    // else begins "/d" is a path such as /dev/stdin or /data/report.txt.
    const std::string_view dir = param.substr(2);
    // "/Dmail" leaves "mail" and "/D/srv/mail" leaves "/srv/mail", both switches; "/dev/stdin"
    // leaves "ev/stdin", whose "/" is not in front, so it is a file. The length checks above
    // ensure that dir[0] exists.
    return dir[0] == '/' || dir.find('/') == std::string_view::npos;
}

SwitchKind KindOfSwitch(const std::string& param) {
    // Decided by the text alone: whether a file of that name exists must
    // not turn a missing file into a switch (or a directory change).
    if (!param.empty() && param[0] == '/') return IsSlashSwitch(param) ? SwitchKind::Slash : SwitchKind::None;
    if (param.size() < 2 || param[0] != '-') return SwitchKind::None;   // "-" is the file
    // These words must match exactly, case included: "--Help" is Invalid, although "/d" and "/D"
    // are both accepted.
    if (param == "--") return SwitchKind::EndOfSwitches;
    if (param == "--help") return SwitchKind::Help;
    if (param == "--version") return SwitchKind::Version;
    if (param == "--check") return SwitchKind::Check;
    if (param == "--quiet") return SwitchKind::Quiet;
    if (param == "--doctor") return SwitchKind::Doctor;
    return SwitchKind::Invalid;
}

// For "--quiet /D mail - bob", parameter 1 sets Quiet, "/D" takes "mail" with it, and "-" at 4
// stops the loop. As 4 is less than 5, TextFromInput becomes true.
CommandLineOptions ScanCommandLine() {
    CommandLineOptions options;
    int index = 1;
    for (; index <= frame::ParamCount(); ++index) {
        const std::string param = frame::ParamStr(index);
        const SwitchKind kind = KindOfSwitch(param);
        // Help, version and doctor end the scan at once, but switches already seen in front of
        // them stay set in the result.
        if (kind == SwitchKind::Help) { options.Help = true; return options; }
        if (kind == SwitchKind::Version) { options.Version = true; return options; }
        if (kind == SwitchKind::Doctor) {
            options.Doctor = true;
            // "--fix" counts only directly behind "--doctor"; anywhere else KindOfSwitch calls it
            // Invalid. The index test comes first, so no parameter past the last is asked for.
            options.DoctorFix = index < frame::ParamCount() && frame::ParamStr(index + 1) == "--fix";
            return options;
        }
        if (kind == SwitchKind::Check) options.Check = true;
        else if (kind == SwitchKind::Quiet) options.Quiet = true;
        // The help pages of "/?" and a refused switch are the switch
        // handling's; the rest of the line does not count then.
        else if (kind == SwitchKind::Slash && param != "/?") {
            // Without this step the directory in "/D mail" would be taken for the file to send and
            // end the scan early.
            if (IsBareDirectorySwitch(param)) ++index;   // its directory is no switch
            continue;
        }
        else if (kind == SwitchKind::EndOfSwitches) { ++index; break; }
        else if (kind == SwitchKind::None) break;
        else return options;
    }
    // Here index stands on the first operand. A "-" means standard input only when at least one
    // more parameter, an address, follows it; a lone "-" leaves the flag false.
    options.TextFromInput = frame::ParamStr(index) == "-" && index < frame::ParamCount();
    return options;
}

std::string NotMailxHint() {
    return "This is not the mailx-style mail command: dirmail --help shows its command line.";
}

std::string DirectoryMissingHint() {
    return "/D must be followed by a directory: dirmail --help shows the command line.";
}

std::string SendNeedsHint() {
    return "A send needs a file and at least one address: dirmail --help shows the command line.";
}

// Must be kept in step with KindOfSwitch and the scan by hand, since nothing ties the text to
// them. Unlike the one-line hints above, it ends with a line break of its own.
std::string UsageText() {
    return R"(Usage: dirmail [switches] [ ? | FILE ADDRESS... ]

Mail for a group of users who share one mail directory.

  dirmail                 read your mail on the mailbox screen
  dirmail '?'             the same, only when new mail is waiting
  dirmail FILE ADDRESS... send the text of FILE as a message, without any
                          dialogue; FILE - reads the text from standard input.
                          An address is a user name, a wildcard such as A*,
                          ** (the users logged on) or a $list.
  dirmail --check         no output: exit status 0 when new mail is waiting,
                          1 when not
  dirmail --doctor        check the mail directory: what is wrong, and the
                          command that fixes it
  dirmail --doctor --fix  the same, and remove the transfer copies that no
                          message offers any more

Switches, in front of the other parameters:
  /D<dir>     work in directory <dir> for this run; also /D <dir>, the
              directory as the next parameter
  /?          the help pages, from the syntax page
  --check     only tell whether new mail is waiting (see above)
  --quiet     a send writes nothing to standard output; errors still go
              to standard error
  --doctor    check the mail directory (see above); it changes nothing
              unless --fix follows it
  --help      this text
  --version   the version
  --          the end of the switches: what follows is the file and the
              addresses, even when they begin with "/" or "-"

Environment:
  DIRMAIL     the shared mail directory (required; MAIL is read only when
              DIRMAIL is unset)
  ID          your user name (up to 8 characters); unset, you are your
              login name
  MAIL_SHELL  host: the user, the logged-on users and the notices from the
              host (the default without ID); none: without them (ID then
              names the user)

Without a terminal on standard input and output the program writes plain
text, errors to standard error, and takes keys from standard input.

Exit status:
  0  done; --check: new mail is waiting; --doctor: nothing wrong
  1  the mailbox cannot be opened or created; --check: no new mail;
     --doctor: it found something wrong
  2  no user name (ID)              3  DIRMAIL unset, missing or not a
                                       directory
  4  the file to send is missing or empty
  5  no addressee can be found, or a send lacks its file or addresses
  6  invalid directory in /D        7  invalid switch
  8  the mailbox is locked          9  the mailbox could not be written
  10 the file system keeps no user extended attributes
  11 a send did not reach every addressee
  12 a send reached every addressee, but the sender's copy was not kept
  13 MAIL_SHELL has a value other than host, none or unset
  74 an unexpected input/output failure
  255 no usable text screen
)";
}

} // namespace app
