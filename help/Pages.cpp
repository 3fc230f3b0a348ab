#include "help/Pages.h"

#include <string>

#include "console/TextEditor.h"
#include "help/PageWriter.h"
#include "netware/NetWare.h"

namespace help {
namespace {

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
    if (netWare) out.At(row++, 1, "  **  is a special address meaning everyone who is logged on");
    out.Lines(row + 1, {
        "Thus,  ?ON  matches DON, JON, RON, etc.",
        "       M?CK matches MICK, MACK, etc.",
        "       M*   matches any name starting with M.",
    });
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
    auto entry = [&](std::string_view word, std::initializer_list<std::string_view> lines) {
        out.High();
        out.At(row, 1, word);
        out.Low();
        // The first line goes on after the word; the rest carry their indent.
        bool first = true;
        for (std::string_view line : lines) {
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
    constexpr std::string_view ListThird = "        by a particular \"wildcard\".";
    // The addressee list shows logged-on users in red only under NetWare.
    if (netware::NetWarePresent()) {
        entry("List  ", {ListFirst, ListSecond,
                         std::string(ListThird) + "  Users who are actually logged on are",
                         "        shown in red letters."});
    } else {
        entry("List  ", {ListFirst, ListSecond, ListThird});
    }
}

} // namespace

void DrawPage(int page, uint8_t base) {
    PageWriter out(base);
    switch (page) {
    case 1: MainPage(out); break;
    case 2: CommandsPage(out); break;
    default: break;
    }
}

} // namespace help
