#pragma once
// The printer: each printout goes to the system's print spooler as one job,
// through the lpr command found on PATH, or /usr/bin/lpr in a set-group-ID
// run (PRINTER chooses the queue, as lpr itself reads it). lpr never
// reaches the screen or the keyboard, and never the mail group.

#include <string>
#include <string_view>

namespace platform {

struct PrintResult {
    enum class Outcome { Printed, NotStarted, Failed };
    Outcome Result = Outcome::Printed;
    int Detail = 0;         // errno when not started; exit status (or 128 + signal) when failed
    std::string Complaint;  // when failed: the first line lpr wrote on its standard error, as it wrote it
    bool Printed() const { return Result == Outcome::Printed; }
};

// Hands the bytes, unchanged, to lpr on its standard input and waits for it.
PrintResult PrintRaw(std::string_view data);

// Whether this host can print at all: an lpr to start, and a destination
// for its jobs. The spooler's lpstat beside that lpr is asked for its
// default destination (in the C locale, so its words are known); without
// one, or when it does not answer, nothing can be told and printing counts
// as possible (lpr's own failure then says what is wrong).
enum class PrintingState { Possible, NoLpr, NoDestination };
PrintingState PrintingOnThisHost();
// "no lpr", "no print destination"; empty when possible.
std::string_view WhyNoPrinting(PrintingState state);

} // namespace platform
