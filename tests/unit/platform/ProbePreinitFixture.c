/* A program whose pre-initialiser (which its loader runs before the entry
 * point) ends it with exit code 9 when the descriptor named by
 * PROBE_FIXTURE_FD is open in it: a trial start shows that as a refusal, and
 * so tells which of its starter's descriptors reached it. */
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

static void checkDescriptor(int argc, char** argv, char** envp)
{
    (void)argc;
    (void)argv;
    static const char name[] = "PROBE_FIXTURE_FD=";
    for (char** entry = envp; entry != NULL && *entry != NULL; ++entry) {
        if (strncmp(*entry, name, sizeof name - 1) != 0) continue;
        int fd = 0;
        for (const char* digit = *entry + sizeof name - 1; *digit >= '0' && *digit <= '9'; ++digit) {
            fd = fd * 10 + (*digit - '0');
        }
        if (fcntl(fd, F_GETFD) >= 0) _exit(9);
    }
}

__attribute__((section(".preinit_array"), used)) static void (*const kCheck)(int, char**, char**) = checkDescriptor;

int main(void) { return 0; }
