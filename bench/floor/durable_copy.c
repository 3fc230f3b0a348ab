/* The limit a mailbox rewrite is compared with: a durable copy in one plain
 * C process. It reads the whole file, writes it to a new file, flushes that
 * to stable storage, renames it over the target and flushes the directory. */

#include <fcntl.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 4) return 2; /* source, target, directory */
    int in = open(argv[1], O_RDONLY);
    struct stat st;
    if (in < 0 || fstat(in, &st) != 0) return 1;
    char* data = malloc((size_t)st.st_size + 1);
    if (!data) return 1;
    size_t have = 0;
    for (;;) {
        ssize_t n = read(in, data + have, (size_t)st.st_size + 1 - have);
        if (n < 0) return 1;
        if (n == 0 || have + (size_t)n > (size_t)st.st_size) { have += (size_t)(n > 0 ? n : 0); break; }
        have += (size_t)n;
    }
    close(in);
    char temp[4096];
    snprintf(temp, sizeof temp, "%s.NEW", argv[2]);
    int out = open(temp, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0) return 1;
    for (size_t done = 0; done < have;) {
        ssize_t n = write(out, data + done, have - done);
        if (n <= 0) return 1;
        done += (size_t)n;
    }
    if (fsync(out) != 0 || close(out) != 0) return 1;
    if (rename(temp, argv[2]) != 0) return 1;
    int dir = open(argv[3], O_RDONLY | O_DIRECTORY);
    if (dir < 0 || fsync(dir) != 0) return 1;
    close(dir);
    return 0;
}
