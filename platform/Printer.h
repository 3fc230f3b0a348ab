#pragma once
// The printer: each printout goes to the system's print spooler as one job,
// through the lpr command found on PATH, or /usr/bin/lpr in a set-group-ID
// run (PRINTER chooses the queue, as lpr itself reads it). lpr never
// reaches the screen or the keyboard, and never the mail group.

#include <string_view>

namespace platform {

struct PrintResult {
    enum class Outcome { Printed, NotStarted, Failed };
    Outcome Result = Outcome::Printed;
    int Detail = 0;   // errno when not started; exit status (or 128 + signal) when failed
    bool Printed() const { return Result == Outcome::Printed; }
};

// Hands the bytes, unchanged, to lpr on its standard input and waits for it.
PrintResult PrintRaw(std::string_view data);

} // namespace platform
