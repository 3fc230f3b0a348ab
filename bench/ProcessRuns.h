#pragma once
// What the process benchmarks share: running a built program with its own
// environment and standard input, its wall time, medians of
// repeated runs, and the sample mailbox.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "store/Mailbox.h"

extern char** environ;

namespace bench {

struct Command {
    std::vector<std::string> Args;   // the program first
    std::vector<std::string> Env;    // NAME=value; nothing else is passed
    std::string Input = "/dev/null";
};

// The texts as the array of pointers exec takes, ending in a null.
inline std::vector<char*> CStrings(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const std::string& t : texts) pointers.push_back(const_cast<char*>(t.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Starts Command with standard output and error on /dev/null.
inline pid_t Start(const Command& c) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, c.Input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = CStrings(c.Args), envp = CStrings(c.Env);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

struct Finished {
    int Status = 0;   // exit code, or -1 when killed
};

inline Finished Wait(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) std::exit(1);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

inline double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Timed {
    double Seconds = 0;
    Finished End;
};

inline Timed RunOnce(const Command& c) {
    double start = Now();
    Finished end = Wait(Start(c));
    return {Now() - start, end};
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A number from the environment, or Default.
inline long EnvNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// The shape of a sample mailbox's messages.
struct Sample {
    const char* Name;
    long Lines;   // body lines per message
    enum Width { Short, Full, Mixed } Each;   // about 20, 80, or 50 to 80 characters
};
// Messages of 3 short lines (about 150 bytes) and of 20 full lines of 80
// characters (about 1,750 bytes): the two ends of what mailboxes hold.
inline constexpr Sample ShortMessages{"3 short lines", 3, Sample::Short};
inline constexpr Sample FullMessages{"20 full lines", 20, Sample::Full};
// The sample of the store benchmark: 26 lines of 50 to 80 characters.
inline constexpr Sample MixedMessages{"26 lines", 26, Sample::Mixed};

// Count messages of the sample's shape, dated months back so that the age
// rule runs on every one.
inline std::string SampleMailbox(long count, const Sample& sample = MixedMessages) {
    std::string data;
    data.reserve(static_cast<size_t>(count) * (90 * sample.Lines + 100));
    for (long i = 0; i < count; ++i) {
        store::Message m;
        m.From = "USER" + std::to_string(i % 97);
        m.Recipients = "FRED JIM ANN";
        m.DateStamp = "10:" + std::to_string(10 + i % 50) + " - Monday, " + std::to_string(1 + i % 28) + " Sep 26";
        if (i % 7 == 0) m.Flags.Add('A');
        m.Subject = "Subject of message number " + std::to_string(i);
        for (long line = 0; line < sample.Lines; ++line) {
            std::string text = "Line " + std::to_string(line) + " of message " + std::to_string(i) + ": ";
            // Lines of at most 80 characters, as the program writes them.
            const size_t fill = sample.Each == Sample::Full ? 80 : sample.Each == Sample::Mixed ? 50 + (i + line) % 20 : 0;
            text += std::string(fill, static_cast<char>('a' + line % 26));
            m.Body.push_back({text.substr(0, 80)});
        }
        data += store::FormatMessage(m);
    }
    return data;
}

} // namespace bench
