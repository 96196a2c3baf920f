/* Runs a program in an 80 x 25 pseudo-terminal, as a user's terminal would:
 * its output is read (and thrown away) as it comes; once MARK has appeared in
 * it, KEYS are typed; then it is waited for. Prints the wall time from the
 * start to the end of the program in milliseconds, its peak memory in KiB, and
 * after "mark" the milliseconds from the start until the mark appeared.
 * Usage: pty_run MARK KEYS PROGRAM [ARG ...] */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s MARK KEYS PROGRAM [ARG ...]\n", argv[0]);
        return 2;
    }
    const char* mark = argv[1];
    const char* keys = argv[2];
    struct winsize size = {25, 80, 0, 0};
    int master;
    alarm(120); /* a mark that never comes: SIGALRM ends this run */
    double start = now_ms();
    pid_t pid = forkpty(&master, NULL, NULL, &size);
    if (pid < 0) {
        perror("forkpty");
        return 1;
    }
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    /* The mark may be split between reads: the last bytes are kept. */
    size_t mark_len = strlen(mark);
    char seen[8192];
    size_t kept = 0;
    int typed = 0;
    double marked = 0; /* when the mark first appeared */
    for (;;) {
        char buffer[4096];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            break; /* EIO once the program has closed the terminal */
        }
        if (typed) continue;
        if (kept + (size_t)n >= sizeof seen) {
            size_t keep = mark_len < kept ? mark_len : kept;
            memmove(seen, seen + kept - keep, keep);
            kept = keep;
        }
        size_t take = (size_t)n < sizeof seen - kept ? (size_t)n : sizeof seen - kept;
        memcpy(seen + kept, buffer, take);
        kept += take;
        if (memmem(seen, kept, mark, mark_len)) {
            if (!typed) marked = now_ms();
            if (write(master, keys, strlen(keys)) < 0) perror("write");
            typed = 1;
        }
    }
    int status = 0;
    struct rusage usage;
    wait4(pid, &status, 0, &usage);
    double end = now_ms();
    printf("%.2f ms %ld KiB mark %.2f%s\n", end - start, usage.ru_maxrss, marked - start,
           WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : " (failed)");
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && typed ? 0 : 1;
}
