/* The floor for opening a text file: the whole file read into fresh memory
 * and its line ends found, nothing else. The file is read a piece at a time,
 * as the editor reads it, and each piece is searched while it is still in the
 * cache. Prints the number of lines, so that the search cannot be left out.
 * bench/open_floor.sh sets the editor's open of the same file beside it.
 * Usage: read_floor FILE */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { PIECE = 64 << 10 };

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    int fd = open(argv[1], O_RDONLY);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        perror(argv[1]);
        return 1;
    }
    size_t size = (size_t)info.st_size;
    unsigned char* bytes = malloc(size ? size : 1);
    if (!bytes) return 1;
    size_t have = 0;
    long lines = 0;
    while (have < size) {
        size_t want = size - have < PIECE ? size - have : PIECE;
        ssize_t n = read(fd, bytes + have, want);
        if (n <= 0) break;
        const unsigned char* end = bytes + have + n;
        for (const unsigned char* p = bytes + have; (p = memchr(p, '\n', (size_t)(end - p))) != NULL; ++p) ++lines;
        have += (size_t)n;
    }
    close(fd);
    printf("%ld\n", lines);
    free(bytes);
    return 0;
}
