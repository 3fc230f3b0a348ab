#include <cstdio>
#include <cstdlib>

#include "app/Startup.h"
#include "platform/host/SanitizerOptions.h"

int main(int argc, char** argv) {
    int code = app::RunMail(argc, argv);
#if defined(__SANITIZE_ADDRESS__)
    return code;   // the leak check runs at a normal end
#else
    // The ring and everything else the run built die with the process:
    // freeing them one record at a time would be work nobody uses.
    std::fflush(nullptr);
    std::quick_exit(code);
#endif
}
