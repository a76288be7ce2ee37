// vantrel-display-probe KIND LIBRARY: asks a window program's own display
// library whether it opens a display with this process's environment, which
// is the program's. vantrel starts it before a start that would reboot the
// managed system for that program: the library's own answer knows every rule
// of its authority files, backends and fall-backs, which a reading of ours
// would have to copy and keeps missing. The library runs here, never inside
// vantrel, and may hang as it would in the program: vantrel ends this process
// at its deadline.
//
// KIND says which opening call LIBRARY (the file the program's loader maps)
// holds: gtk3 and gtk2 (gtk_init_check, as the program's gtk_init opens its
// display), gtk4 (gtk_init_check without arguments), xlib (XOpenDisplay of
// DISPLAY), wayland (wl_display_connect and one round trip), qt6 and qt5
// (Qt's Gui: the application object, whose making loads the platform plugin
// QT_QPA_PLATFORM and Qt's fall-backs choose and opens its display; Qt ends
// a process whose plugin fails with abort(), which is its refusal here; a
// plugin that comes up without a screen, such as linuxfb without a frame
// buffer, leaves the program nothing to show a window on; and a window of the
// kind a widget program shows is made, unshown, since a plugin may have a
// screen and still make none: vkkhrdisplay refuses it, Qt's Wayland plugin on
// a compositor that offers nothing crashes, which is a refusal here too).
// Exit code: 0 the display opens; 1 it does not; 2 the library cannot be asked
// here (it does not load, or lacks the call), with the loader's words.
// While the library works, the answers its sockets bring are marked in its
// words (SocketAnswers.h). It ends with vantrel, whatever ends vantrel: a
// probe left behind would hold its display connection open for nobody.
#include "SocketAnswers.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr int kOpens = 0;
constexpr int kRefused = 1;
constexpr int kCannotAsk = 2;
// The versions Qt's application object is made with.
constexpr int kQt5 = 0x050000;
constexpr int kQt6 = 0x060000;

int cannotAsk(const char* what)
{
    const char* reason = ::dlerror();
    std::fprintf(stderr, "vantrel-display-probe: %s%s%s\n", what, reason != nullptr ? ": " : "",
                 reason != nullptr ? reason : "");
    return kCannotAsk;
}

void* symbol(void* library, const char* name) { return ::dlsym(library, name); }

int askGtk(void* library, bool withArguments)
{
    void* call = symbol(library, "gtk_init_check");
    if (call == nullptr) return cannotAsk("no gtk_init_check");
    // The program's own arguments are none of the toolkit's (a display
    // option, say): none are given, as none reach it from them.
    const bool opened = withArguments ? reinterpret_cast<int (*)(int*, char***)>(call)(nullptr, nullptr) != 0
                                      : reinterpret_cast<int (*)()>(call)() != 0;
    return opened ? kOpens : kRefused;
}

int askXlib(void* library)
{
    void* call = symbol(library, "XOpenDisplay");
    if (call == nullptr) return cannotAsk("no XOpenDisplay");
    const void* display = reinterpret_cast<void* (*)(const char*)>(call)(nullptr);
    if (display != nullptr) return kOpens;
    std::fprintf(stderr, "cannot open display\n");
    return kRefused;
}

int askWayland(void* library)
{
    void* connect = symbol(library, "wl_display_connect");
    void* roundtrip = symbol(library, "wl_display_roundtrip");
    if (connect == nullptr || roundtrip == nullptr) return cannotAsk("no wl_display_connect");
    void* display = reinterpret_cast<void* (*)(const char*)>(connect)(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot connect to the Wayland display: %s\n", std::strerror(errno));
        return kRefused;
    }
    if (reinterpret_cast<int (*)(void*)>(roundtrip)(display) < 0) {
        std::fprintf(stderr, "the Wayland display did not answer: %s\n", std::strerror(errno));
        return kRefused;
    }
    return kOpens;
}

// Standard error as it was while Qt's words on the trial window are kept
// apart (-1 outside the trial), and where they are kept.
int savedError = -1;
int keptWords = -1;

// Qt's words kept from the trial window go where they were headed. Only
// reads and writes: it runs in a signal handler too.
void passKeptWords()
{
    if (savedError < 0) return;
    char buffer[512];
    ssize_t got = 0;
    while ((got = ::read(keptWords, buffer, sizeof buffer)) > 0) (void)!::write(savedError, buffer, got);
}

[[noreturn]] void qtRefused(int) {
    passKeptWords();
    ::_exit(kRefused);
}

// A crash in Qt's platform plugin as it makes the window: the program's
// first window would crash alike.
[[noreturn]] void qtCrashed(int signalNumber)
{
    passKeptWords();
    const int error = savedError >= 0 ? savedError : STDERR_FILENO;
    static const char said[] = "its platform plugin crashed making a window (signal ";
    (void)!::write(error, said, sizeof said - 1);
    char number[4] = {char('0' + signalNumber / 10 % 10), char('0' + signalNumber % 10), ')', '\n'};
    (void)!::write(error, number + (signalNumber < 10 ? 1 : 0), signalNumber < 10 ? 3 : 4);
    ::_exit(kRefused);
}

// Qt 6's QString as it lies in memory: its data's header, its UTF-16 text,
// its length. The destructor of its own makes it returned as Qt returns one,
// in the caller's room; it frees nothing, as the probe ends without freeing.
struct Qt6String {
    void* data = nullptr;
    const char16_t* text = nullptr;
    std::ptrdiff_t size = 0;
    ~Qt6String() {}  // NOLINT(modernize-use-equals-default): a trivial one would change how it is returned
};

// Whether Qt 6's platform is vkkhrdisplay with no display: its screen is a
// stand-in until the Vulkan instance its first window needs finds the
// display, so that instance is made here, as the window would make it.
bool vulkanDisplayMissing(void* library)
{
    void* name = symbol(library, "_ZN15QGuiApplication12platformNameEv");
    void* make = symbol(library, "_ZN15QVulkanInstanceC1Ev");
    void* create = symbol(library, "_ZN15QVulkanInstance6createEv");
    if (name == nullptr || make == nullptr || create == nullptr) return false;
    const Qt6String platform = reinterpret_cast<Qt6String (*)()>(name)();
    if (platform.text == nullptr || std::u16string_view(platform.text, platform.size) != u"vkkhrdisplay") return false;
    // Room for the object (Qt's private pointer), never destroyed.
    alignas(std::max_align_t) static unsigned char instance[64];
    reinterpret_cast<void (*)(void*)>(make)(instance);
    return !reinterpret_cast<bool (*)(void*)>(create)(instance);
}

// Whether the platform Qt took opens no screen: the program would then end
// with its first window ("no screens available") or show none.
bool qtScreenMissing(void* library, int version)
{
    // QGuiApplication::primaryScreen(), null while the plugin has no screen.
    void* screen = symbol(library, "_ZN15QGuiApplication13primaryScreenEv");
    if (screen != nullptr && reinterpret_cast<void* (*)()>(screen)() == nullptr) return true;
    return version >= kQt6 && vulkanDisplayMissing(library);
}

// Whether the platform makes a window of the kind every widget is shown in
// (a raster QWindow, the default kind, made with create() and not shown):
// vkkhrdisplay makes Vulkan windows only and says so, Qt's Wayland platform
// on a compositor with nothing to offer crashes. Qt's words while it makes
// the window are its refusal, and are said.
bool qtWindowMade(void* library)
{
    // QWindow::QWindow(QScreen *), create() and handle(), the same in Qt 5 and 6.
    void* make = symbol(library, "_ZN7QWindowC1EP7QScreen");
    void* create = symbol(library, "_ZN7QWindow6createEv");
    void* handle = symbol(library, "_ZNK7QWindow6handleEv");
    if (make == nullptr || create == nullptr || handle == nullptr) return true;
    int kept[2];
    if (::pipe2(kept, O_CLOEXEC | O_NONBLOCK) != 0) return true;
    keptWords = kept[0];
    savedError = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (savedError < 0) return true;
    for (const int crash : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) std::signal(crash, qtCrashed);
    std::fflush(stderr);
    ::dup2(kept[1], STDERR_FILENO);
    // Room for the object (QObject's and QSurface's parts), never destroyed.
    alignas(std::max_align_t) static unsigned char window[256];
    reinterpret_cast<void (*)(void*, void*)>(make)(window, nullptr);
    reinterpret_cast<void (*)(void*)>(create)(window);
    const bool made = reinterpret_cast<void* (*)(void*)>(handle)(window) != nullptr;
    std::fflush(stderr);
    ::dup2(savedError, STDERR_FILENO);
    ::close(kept[1]);
    char first = 0;
    const bool said = ::read(keptWords, &first, 1) == 1;
    if (said) (void)!::write(savedError, &first, 1);
    passKeptWords();
    savedError = -1;
    return made && !said;
}

int askQt(void* library, int version)
{
    // QGuiApplication::QGuiApplication(int &argc, char **argv, int flags), the same in Qt 5 and 6.
    void* make = symbol(library, "_ZN15QGuiApplicationC1ERiPPci");
    if (make == nullptr) return cannotAsk("no QGuiApplication");
    static int count = 1;
    static char name[] = "vantrel-display-probe";
    static char* arguments[] = {name, nullptr};
    // Room for the object (a table pointer and Qt's private pointer), never destroyed.
    alignas(std::max_align_t) static unsigned char application[256];
    std::signal(SIGABRT, qtRefused);
    reinterpret_cast<void (*)(void*, int&, char**, int)>(make)(application, count, arguments, version);
    if (qtScreenMissing(library, version)) {
        std::fprintf(stderr, "its platform plugin opens no screen\n");
        return kRefused;
    }
    if (qtWindowMade(library)) return kOpens;
    std::fprintf(stderr, "its platform plugin makes no window a widget program can show\n");
    return kRefused;
}

int ask(const char* kind, const char* path)
{
    void* library = ::dlopen(path, RTLD_LAZY | RTLD_GLOBAL);
    if (library == nullptr) return cannotAsk("cannot load the library");
    if (std::strcmp(kind, "gtk3") == 0 || std::strcmp(kind, "gtk2") == 0) return askGtk(library, true);
    if (std::strcmp(kind, "gtk4") == 0) return askGtk(library, false);
    if (std::strcmp(kind, "xlib") == 0) return askXlib(library);
    if (std::strcmp(kind, "wayland") == 0) return askWayland(library);
    if (std::strcmp(kind, "qt6") == 0) return askQt(library, kQt6);
    if (std::strcmp(kind, "qt5") == 0) return askQt(library, kQt5);
    std::fprintf(stderr, "vantrel-display-probe: unknown kind %s\n", kind);
    return kCannotAsk;
}

// Armed before the library is loaded: the kernel ends this process when
// the thread that started it ends. A starter that ended before that has
// already closed its end of the socket pair on standard output, which this
// process then sees hung up.
void endWithStarter()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    pollfd output{STDOUT_FILENO, 0, 0};
    if (::poll(&output, 1, 0) == 1 && (output.revents & (POLLHUP | POLLERR)) != 0) ::_exit(kCannotAsk);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vantrel-display-probe gtk3|gtk2|gtk4|xlib|wayland|qt6|qt5 LIBRARY\n");
        return kCannotAsk;
    }
    endWithStarter();
    // The marks go out on standard output, the socket vantrel reads, each
    // sent without blocking while the library's own writes stay as they are.
    displayprobe::reportSocketAnswersTo(STDOUT_FILENO);
    const int verdict = ask(argv[1], argv[2]);
    // The library's exit handlers (and a display connection it would close)
    // are no part of the answer, and one of them may hang: ended here.
    std::fflush(nullptr);
    ::_exit(verdict);
}
