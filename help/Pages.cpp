/*
 * Draws the seven help pages as fixed text at fixed rows and columns. DrawPage gives a new
 * PageWriter to the function that writes the wanted page, and the page switches between High and
 * Low to make titles and key words stand out. Row 1 is left free, because ShowHelp writes the
 * label bar there once the page is drawn. The pages do not clear anything themselves, so the
 * caller clears the screen first. Text that depends on NetWare is chosen at each drawing, and the
 * row arithmetic keeps the layout within 25 rows either way.
 */
#include "help/Pages.h"

#include <string>

#include "console/TextEditor.h"
#include "help/PageWriter.h"
#include "netware/NetWare.h"

namespace help {
namespace {

// The title has 49 characters, so its box from column 16 ends at column 66, and the 13 characters
// of the page number after it end at column 79. A longer title needs a smaller starting column in
// both instruction pages.
constexpr std::string_view MainTitle = "  INSTRUCTIONS  FOR  USE  OF  THE  MAIL  SYSTEM  ";

// Instructions, page 1: what stays in the mailbox, and addressing.
void MainPage(PageWriter& out) {
    const bool netWare = netware::NetWarePresent();
    out.High();
    out.TitleBox(16, MainTitle, "       Page 1");
    out.Low();
    out.Lines(6, {
        "All messages, incoming and outgoing, stay in your mailbox until you delete",
        "them.  Any message can be copied to other users, and edited first if needed.",
        "Incoming messages that carry flags must be answered and/or printed, as the",
        "flags demand, before they can be edited, copied or deleted.",
    });
    out.High();
    out.Heading(11, 12, "  ADDRESSING  ");
    out.Low();
    // This sentence is written in pieces that follow one another at the cursor. An At between them
    // would move the cursor and tear the line apart.
    out.At(12, 1, "Messages are sent by specifying a list of ");
    out.High();
    out.Then("one or more");
    out.Low();
    out.Then(" User Names.  Groups");
    out.At(13, 1, "of users can be addressed at once with the wildcard characters:");
    out.At(15, 1, "  ?   matches any single character");
    out.At(16, 1, "  *   matches any group of characters, so * by itself means everyone");
    // Only NetWare knows who is logged on, so only then is ** explained.
    int row = 17;
    // The row counter moves on only when this line is written, so no gap is left without it: the
    // examples below start on row 19 with the line and on row 18 without it.
    if (netWare) out.At(row++, 1, "  **  is a special address meaning everyone who is logged on");
    out.Lines(row + 1, {
        "Thus,  ?ON  matches DON, JON, RON, etc.",
        "       M?CK matches MICK, MACK, etc.",
        "       M*   matches any name starting with M.",
    });
    // Three example lines and one empty row lie between this block and row + 1, so it takes rows
    // 23 and 24 under NetWare, and 22 and 23 otherwise. A further example line would need a larger
    // offset here.
    out.Lines(row + 5, {
        "Entering \"KT JOE A*\" as the addressee of a message sends it to KT, to JOE",
        "and to all users whose names start with A.  Do not type the quote characters.",
    });
}

// Instructions, page 2: the commands, each word followed by its description
// and one empty row.
void CommandsPage(PageWriter& out) {
    out.High();
    out.TitleBox(16, MainTitle, "       Page 2");
    int row = 6;
    // Each entry moves the shared row on by its number of lines plus one, so entries can be added
    // or lengthened without renumbering those below. The five entries of two lines from Send to
    // File start on rows 6, 9, 12, 15 and 18, which puts List on row 21.
    auto entry = [&](std::string_view word, std::initializer_list<std::string_view> lines) {
        out.High();
        out.At(row, 1, word);
        out.Low();
        // The first line goes on after the word; the rest carry their indent.
        bool first = true;
        for (std::string_view line : lines) {
            // Each command word is padded to six characters, so the dash lands in column 7 and the
            // text in column 9, the column where the eight blanks of the further lines put theirs.
            if (first) out.Then(line);
            else out.At(row, 1, line);
            first = false;
            ++row;
        }
        ++row;
    };
    entry("Send  ", {
        "- Sends a file.  You are prompted for addressees, and flags may be set to",
        "        ensure that the recipients take certain actions on the message.",
    });
    entry("Copy  ", {
        "- Copies the current message to another recipient.  Action is much the",
        "        same as for Send, except that the message is sent without editing.",
    });
    entry("Edit  ", {
        "- Loads the current message into the edit screen so that it can be",
        "        altered before copying to another addressee.",
    });
    entry("Print ", {
        "- Prints the current message.  Lines are added to the printout to show",
        "        the sender and recipient, and other details.",
    });
    entry("File  ", {
        "- Files the current message.  The format of the text in the file is",
        "        the same as used by the Print option.",
    });
    constexpr std::string_view ListFirst =
        "- Use this option to list addressees.  This can help to find a name that";
    constexpr std::string_view ListSecond =
        "        has been forgotten, or to find out how many people would be addressed";
    // Ends with a full sentence, so that it can stand as the last line or have the NetWare
    // sentence added to it.
    constexpr std::string_view ListThird = "        by a particular \"wildcard\".";
    // The addressee list shows logged-on users in red only under NetWare.
    if (netware::NetWarePresent()) {
        // With four lines this entry fills rows 21 to 24, so one more line still fits on the
        // screen. The joined string is a temporary that lives until the call ends, which is long
        // enough because entry writes its lines at once and keeps none of them.
        entry("List  ", {ListFirst, ListSecond,
                         std::string(ListThird) + "  Users who are actually logged on are",
                         "        shown in red letters."});
    } else {
        entry("List  ", {ListFirst, ListSecond, ListThird});
    }
}

// The message flags: one headed block per flag.
void FlagsPage(PageWriter& out) {
    // Asked once and kept, so that the choice of blocks and the distance between them always agree
    // on one drawing.
    const bool netWare = netware::NetWarePresent();
    out.High();
    out.TitleBox(36, "  FLAGS  ");
    out.Low();
    out.Lines(6, {
        "Flags may be set on any message.  They are shown at the right-hand end of",
        "the message banner, and have the following meanings:",
    });
    int row = 9;
    // The blocks share the row counter, and either spacing ends the page on row 23. Under NetWare
    // five blocks start on rows 9, 12, 15, 18 and 21; otherwise four start on rows 9, 13, 17 and
    // 21. Five blocks four rows apart would put the last heading on row 25 and its text below the
    // screen.
    auto flag = [&](std::string_view heading, std::string_view first, std::string_view second) {
        out.High();
        out.Heading(row, 15, heading);
        out.Low();
        out.Lines(row + 1, {first, second});
        // Without the I block there is room for an empty row between blocks.
        row += netWare ? 3 : 4;
    };
    flag("  Flag A  ",
         "The A flag stops recipients from deleting or editing the message until they",
         "have answered it: the message must be answered.");
    // Flash messages need NetWare's broadcasts.
    if (netWare) {
        // Leaving this block out needs no change to the blocks after it, as they take their place
        // from the row counter.
        flag("  Flag I  ",
             "The I flag is the Immediate flag: a flash message goes at once to every",
             "recipient who is logged on, and the sender is flashed when it is read.");
    }
    flag("  Flag L  ",
         "The L flag locks the message: recipients can neither edit it nor copy it",
         "to anybody else.");
    flag("  Flag P  ",
         "The P flag stops recipients from deleting or editing the message until they",
         "have printed it: the message must be printed.");
    flag("  Flag R  ",
         "The R flag asks for recorded delivery: a receipt comes back to the sender",
         "at the moment each recipient first sees the message.");
}

// The rows here are set by hand: each block starts at the row of the one before plus its number of
// lines plus one for the empty row, as 13 + 4 + 1 = 18 for the last. A line added to a block means
// moving the later blocks down.
void TransferPage(PageWriter& out) {
    out.High();
    out.TitleBox(34, "  TRANSFER  ");
    out.Low();
    out.Lines(6, {
        "A file can be transferred to a single addressee by choosing T when the flags",
        "of a message are set.  T is only allowed when the message has exactly one",
        "addressee.",
    });
    out.Lines(10, {
        "The file is attached to the message, and is delivered to the recipient at",
        "the moment the recipient sees the message.",
    });
    out.Lines(13, {
        "The file is normally read from the current directory, which is shown when",
        "the file name is asked for.  A full path may be typed, or a path relative to",
        "the current directory: for a file MYFILE in the subdirectory docs of",
        "/home/fred, type docs/MYFILE there, or /home/fred/docs/MYFILE from anywhere.",
    });
    out.Lines(18, {
        "The file is delivered under its own name, without its path (MYFILE in the",
        "example).  The recipient is offered that name in the recipient's current",
        "directory and may change it; if a file of that name already exists there,",
        "the recipient must press ENTER again to overwrite it, or give another name.",
    });
}

// The rows are fixed as on the transfer page, but two sentences change intensity in the middle and
// are therefore written in pieces.
void DistributionPage(PageWriter& out) {
    out.High();
    out.TitleBox(29, "  DISTRIBUTION  LISTS  ");
    out.Low();
    out.Lines(6, {
        "A distribution list can be set up for a group of users to whom you write",
        "regularly.  A list may hold any number of User Names, and also the names of",
        "other distribution lists.",
    });
    // The last line ends with a blank and leaves the cursor behind it on row 12, where the
    // highlighted word is written next. This block must therefore stay directly before that word.
    out.Lines(10, {
        "Distribution list names are highlighted in the addressee list shown by the",
        "L option, and always begin with a $ character.  Giving the name of a list",
        "after pressing L lists its ",
    });
    out.High();
    out.Then("contents");
    out.Low();
    out.Then(".");
    out.At(14, 1, "A new list is created with the ");
    out.High();
    // Only the $ is bright; Low comes before the rest of the word, so that the reader sees $Dist
    // with its first character picked out.
    out.Then("$");
    out.Low();
    out.Then("Dist option.  A list name has at most seven");
    out.Lines(15, {
        "characters after the $, and the $ is added for you when you leave it out.",
        "Small letters in a list name count as capitals.",
    });
    out.Lines(18, {
        "An existing list is edited by choosing $ and giving its name.  The format of",
        "a list is free: the addressees may stand on separate lines, or several to a",
        "line, separated by spaces.",
    });
    out.At(22, 1, "Lines starting with a / character are comments.  They are ignored.");
}

// Two sections of key descriptions, each under a bright heading, with a ruled line between them.
// The page uses row 25, the last one, so a further key needs room made higher up.
void EditingPage(PageWriter& out) {
    out.High();
    out.TitleBox(35, "  EDITING  ");
    out.At(6, 32, "Full screen editing");
    out.Low();
    out.At(8, 10, "When editing messages or distribution lists on the screen, the");
    out.At(9, 10, "following keys may be used in addition to the arrow keys:");
    out.At(11, 13, "HOME   : Move the cursor to start of line");
    out.At(12, 13, "END    : Move the cursor to end of line");
    out.At(13, 13, "CTRL-Y : Delete the current line");
    out.At(14, 13, "CTRL-U : Restore the last line deleted");
    // Fifty characters from column 16 end at column 65, which leaves 15 columns free on either
    // side of an 80-column screen.
    out.At(16, 16, SingleLine(50));
    out.High();
    out.At(18, 28, "Editing highlighted entries");
    out.Low();
    out.At(20, 5, "When editing input in highlighted boxes, the following keys may be used:");
    out.At(22, 13, "HOME   : Move the cursor to start of line");
    out.At(23, 13, "END    : Move the cursor to end of line");
    out.At(24, 13, "CTRL-Y : Clear the input line");
    // No line end after the last row, so the screen does not scroll.
    out.At(25, 13, "ESCAPE : Undoes all changes and restores the original line");
}

// The command line; written in whatever attribute is in force, as this page
// is also the one the help switch shows on the caller's screen.
void SyntaxPage(PageWriter& out) {
    // The title is 25 characters, so the box covers columns 27 to 53. High and Low are not called
    // on this page, and so the writer's base has no effect on it.
    out.TitleBox(27, "  NETWORK  MAIL  SYSTEM  ");
    out.Lines(6, {
        "Syntax:  dirmail [/D<PathName>] [ ? | /? | <FileName> <AddressList> ]",
        "Where:   <PathName>    = the pathname of directory to change to.",
        "         <FileName>    = the full pathname of a text file to send.",
        "         <AddressList> = a list of one or more User Names,",
        "                         separated by spaces.",
    });
    out.At(12, 1, "dirmail                   - by itself runs the mail program unconditionally.");
    out.At(14, 1, "dirmail '?'               - stays in the program only if there is unread mail.");
    // The line limit comes from the editor's own constant, so the help follows when that changes.
    // The joined text is a temporary that lasts until Lines has returned. The four lines take rows
    // 16 to 19.
    out.Lines(16, {
        "dirmail FileName AddressList - sends the message in the file to all the named",
        "                               addressees.  The file must be a text file, and",
        "                               only the first " + std::to_string(console::MaxBodyLines) +
            " lines are sent.",
        "                               Example:  dirmail MYFILE.TXT FRED JIM",
    });
    out.At(21, 1, "dirmail /?                - Displays this screen.");
    out.Lines(23, {
        "dirmail /D PathName       - Changes the current directory to the PathName",
        "                            while running the program.",
    });
}

} // namespace

// The page numbers must match the places of the letters in HelpKeys, as ShowHelp takes the place
// of a letter plus one: F is at index 2 and so draws page 3. A new page needs a case here, a
// letter there and a higher PageCount.
void DrawPage(int page, uint8_t base) {
    PageWriter out(base);
    switch (page) {
    case 1: MainPage(out); break;
    case 2: CommandsPage(out); break;
    case 3: FlagsPage(out); break;
    case 4: TransferPage(out); break;
    case 5: DistributionPage(out); break;
    case 6: EditingPage(out); break;
    // Page 7, and also where a number outside 1 to 7 would end up.
    default: SyntaxPage(out); break;
    }
}

} // namespace help
