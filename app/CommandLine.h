#pragma once
// The parameters in switch position: "/" switches, the "-" switches, and
// what the console must know before it is taken.

#include <string>
#include <string_view>

namespace app {

enum class SwitchKind {
    None,        // the file or an address: the switches have ended
    Slash,       // "/D...", "/?" and the invalid "/" switches
    EndOfSwitches,   // "--": what follows is the file and the addresses
    Help,        // --help
    Version,     // --version
    Check,       // --check
    Quiet,       // --quiet
    Doctor,      // --doctor, and --fix right after it
    Invalid,     // any other parameter beginning with "-" (not "-" itself)
};

// A parameter beginning with "/" is a switch when it is "/" and one other
// character (only "/?" and "/D" are valid), or "/D" (or "/d") followed by
// an absolute directory or by a name without "/"; any other is a file.
bool IsSlashSwitch(std::string_view param);
// "/D" alone: the next parameter is its directory, whatever it begins with.
bool IsBareDirectorySwitch(std::string_view param);
SwitchKind KindOfSwitch(const std::string& param);

// What the switch position holds, read before the console is taken; the
// switches themselves are handled (and refused) later, in order.
struct CommandLineOptions {
    bool Help = false;
    bool Version = false;
    bool Check = false;
    bool Quiet = false;
    bool Doctor = false;
    bool DoctorFix = false;   // --doctor --fix
    // The message text comes from standard input ("-" as the file of a send).
    bool TextFromInput = false;
};

CommandLineOptions ScanCommandLine();

// The texts that tell how the program is called, all here.
// The plain usage text of --help.
std::string UsageText();
// The line after an invalid "-" switch, and after a run headless that has
// a file or a name but no send: what to do instead.
std::string NotMailxHint();
std::string SendNeedsHint();
// The line after a "/D" that has no directory after it.
std::string DirectoryMissingHint();

} // namespace app
