#pragma once
// A recording shell that checks what is sent and answers as the test says,
// and a fixture with the NetWare state, the locks and the pause reset.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "netware/Locking.h"
#include "netware/NetWare.h"
#include "platform/host/Pause.h"
#include "platform/host/Shell.h"

namespace nwtest {

using Bytes = std::vector<uint8_t>;

struct ShellCall {
    uint8_t Function = 0;
    uint8_t Sub = 0;
    Bytes Request;
    Bytes Reply;        // the reply buffer as the program handed it over
    uint16_t TimeoutTicks = 0;
};

// Answers a request of functions E1h and E3h by filling in the reply.
using Answer = std::function<uint8_t(std::span<const uint8_t> request, std::span<uint8_t> reply)>;

class RecordingShell : public platform::Shell {
public:
    std::vector<ShellCall> Calls;
    uint8_t LockMode = 1;
    uint8_t Connection = 7;
    uint8_t LogFileCode = 0;
    std::map<uint8_t, Answer> Bindery;   // by subfunction
    Answer Message;

    uint8_t Call(uint8_t function, uint8_t sub, std::span<const uint8_t> request, std::span<uint8_t> reply,
                 uint16_t timeoutTicks) override {
        Calls.push_back({function, sub, Bytes(request.begin(), request.end()), Bytes(reply.begin(), reply.end()),
                         timeoutTicks});
        switch (function) {
        case 0xC6: return sub == 0x02 ? LockMode : 0;
        case 0xDC: return Connection;
        case 0xEB: return LogFileCode;
        case 0xED: return 0;
        case 0xE1: return Message ? Message(request, reply) : 0xFF;
        case 0xE3: {
            auto answer = request.size() > 2 ? Bindery.find(request[2]) : Bindery.end();
            return answer != Bindery.end() ? answer->second(request, reply) : 0xFF;
        }
        default: return sub;
        }
    }

    std::vector<ShellCall> CallsOf(uint8_t function) const {
        std::vector<ShellCall> found;
        for (const auto& call : Calls)
            if (call.Function == function) found.push_back(call);
        return found;
    }
};

inline Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

class NetWareTest : public testsupport::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (const char* id = std::getenv("ID")) savedId_ = id;
        netware::ReleaseAllLocks();
        netware::ResetNetWare();
        SetId("FRED");
        platform::SetPauseHook([this](std::chrono::microseconds length) {
            ++Pauses;
            Paused += length;
            if (OnPause) OnPause(Pauses);
        });
    }
    void TearDown() override {
        netware::ReleaseAllLocks();
        netware::ResetNetWare();
        platform::SetPauseHook({});
        if (savedId_) ::setenv("ID", savedId_->c_str(), 1);
        else ::unsetenv("ID");
        ProgramTest::TearDown();
    }

    static void SetId(const std::string& id) { ::setenv("ID", id.c_str(), 1); }

    // Installs the recording shell and runs the start-up detection; the
    // detection calls are forgotten.
    void StartNetWare() {
        platform::SetShell(&Shell);
        netware::InitNetWare();
        Shell.Calls.clear();
    }

    RecordingShell Shell;
    int Pauses = 0;
    std::chrono::microseconds Paused{0};
    std::function<void(int)> OnPause;

private:
    std::optional<std::string> savedId_;
};

} // namespace nwtest
