/* A program whose pre-initialiser, which its loader runs before the entry
 * point, does what its environment says:
 * - PROBE_FIXTURE_FD=N: it ends with exit code 9 when descriptor N is open in
 *   it; a trial start shows that as a refusal, and so tells which of its
 *   starter's descriptors reached it;
 * - PROBE_FIXTURE_FORK=PATH: it starts a process that makes the file PATH,
 *   and waits for its end; the file tells whether that process ran;
 * - PROBE_FIXTURE_HANG=PATH: it makes the file PATH and never returns, as a
 *   loader hung on a library would never reach the entry point. */
#include <fcntl.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

static const char* valueOf(char** envp, const char* name)
{
    const size_t length = strlen(name);
    for (char** entry = envp; entry != NULL && *entry != NULL; ++entry) {
        if (strncmp(*entry, name, length) == 0 && (*entry)[length] == '=') return *entry + length + 1;
    }
    return NULL;
}

static void actOnEnvironment(int argc, char** argv, char** envp)
{
    (void)argc;
    (void)argv;
    const char* descriptor = valueOf(envp, "PROBE_FIXTURE_FD");
    if (descriptor != NULL) {
        int fd = 0;
        for (const char* digit = descriptor; *digit >= '0' && *digit <= '9'; ++digit) fd = fd * 10 + (*digit - '0');
        if (fcntl(fd, F_GETFD) >= 0) _exit(9);
    }
    const char* marker = valueOf(envp, "PROBE_FIXTURE_FORK");
    if (marker != NULL) {
        const pid_t child = fork();
        if (child == 0) {
            close(open(marker, O_WRONLY | O_CREAT, 0600));
            _exit(0);
        }
        int status = 0;
        if (child > 0) waitpid(child, &status, 0);
    }
    const char* hung = valueOf(envp, "PROBE_FIXTURE_HANG");
    if (hung != NULL) {
        close(open(hung, O_WRONLY | O_CREAT, 0600));
        for (;;) pause();
    }
}

__attribute__((section(".preinit_array"), used)) static void (*const kCheck)(int, char**, char**) = actOnEnvironment;

int main(void) { return 0; }
