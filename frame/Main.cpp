/*
 * Hands the command line to RunMail, whose result becomes the exit status.
 */
#include "frame/Startup.h"

int main(int argc, char** argv) { return frame::RunMail(argc, argv); }
