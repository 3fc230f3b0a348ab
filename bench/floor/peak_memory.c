/* Runs a program and writes its peak resident memory (kilobytes) to a file.
 * A child started straight from a large benchmark process would inherit
 * that process's peak in its own count; started from this small one, the
 * count is the program's own. Ends with the program's exit code. */

#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 3) return 2; /* output file, program, arguments */
    pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        execve(argv[2], argv + 2, environ);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid) return 1;
    FILE* out = fopen(argv[1], "w");
    if (!out) return 1;
    fprintf(out, "%ld\n", usage.ru_maxrss);
    fclose(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
