// fontconfig and D-Bus keep their caches until the process ends: not leaks of ours.
// The viewer's tunnel io_context is never destroyed (a tunnel thread may still
// run it at exit), so an SSH session a window's tunnel still holds when the
// test program ends goes with the process: libssh2's and OpenSSL's blocks of
// that session are not leaks of ours either.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libssh2.so\nleak:libcrypto.so\n";
}
#endif
