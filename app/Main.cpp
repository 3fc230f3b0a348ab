#include "app/Startup.h"
#include "platform/SanitizerOptions.h"

int main(int argc, char** argv) { return app::RunMail(argc, argv); }
