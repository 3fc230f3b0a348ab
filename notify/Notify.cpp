#include "notify/Notify.h"

#include "frame/Text.h"
#include "platform/host/Notices.h"

namespace notify {

std::optional<std::vector<uint8_t>> ParseConnections(std::span<const std::string> args) {
    std::vector<uint8_t> connections;
    for (const std::string& arg : args) {
        // Three digits at most keep std::stoi from overflowing, and the digit test rules out signs
        // and blanks, so it cannot throw. "007" is taken as 7; "256" passes here but fails the
        // range test below.
        if (arg.empty() || arg.size() > 3 || arg.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        int number = std::stoi(arg);
        if (number < 1 || number > 255) return std::nullopt;
        connections.push_back(static_cast<uint8_t>(number));
    }
    return connections;
}

bool SignedBy(std::string_view text, std::string_view loginName) {
    std::string sender = frame::CleanUserId(loginName);
    // The blank marks the end of the name: sender "ANN" does not match a text starting "ANNA ".
    return !sender.empty() && text.starts_with(sender + " ");
}

int RunNotify(std::span<const std::string> args, const std::optional<std::string>& loginName,
              const std::vector<platform::SessionRecord>& records, std::string& complaint) {
    if (args.size() < 2) {
        complaint = "usage: dirmail-notify TEXT CONNECTION...";
        return Refused;
    }
    std::optional<std::vector<uint8_t>> connections = ParseConnections(args.subspan(1));
    if (!connections) {
        complaint = "connection numbers are 1 to 255";
        return Refused;
    }
    if (!loginName || !SignedBy(args[0], *loginName)) {
        complaint = "a notice must begin with the caller's User ID and a blank";
        return Refused;
    }
    int reached = platform::WriteNotices(records, *connections, platform::NoticeBytes(args[0]), std::nullopt);
    return reached > 0 ? Delivered : NotDelivered;
}

} // namespace notify
