// The display check's question to the program's own display library: which
// library is asked, and how the probe's end becomes the verdict (stand-in
// probes for each end, the real probe against this machine's libraries).
#include "redirection/DisplayLibraryProbe.h"

#include "platform/Interruption.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

TEST(DisplayLibraryProbeTest, TheToolkitIsAskedBeforeTheLibrariesItDrawsThrough)
{
    struct Row {
        const char* name;
        std::vector<std::string> files;
        DisplayOpenerKind kind;
        const char* library;
    };
    const Row rows[] = {
        {"PuTTY: GTK 3 and the X and Wayland libraries",
         {"/lib/libwayland-client.so.0", "/lib/libX11.so.6", "/lib/libgtk-3.so.0.2406.32", "/lib/libgdk-3.so.0"},
         DisplayOpenerKind::Gtk3, "/lib/libgtk-3.so.0.2406.32"},
        {"GTK 2", {"/lib/libX11.so.6", "/lib/libgtk-x11-2.0.so.0"}, DisplayOpenerKind::Gtk2,
         "/lib/libgtk-x11-2.0.so.0"},
        {"GTK 4", {"/lib/libgtk-4.so.1"}, DisplayOpenerKind::Gtk4, "/lib/libgtk-4.so.1"},
        {"an Xlib program", {"/lib/libxcb.so.1", "/lib/libX11.so.6.4.0"}, DisplayOpenerKind::Xlib,
         "/lib/libX11.so.6.4.0"},
        {"X and Wayland without a toolkit", {"/lib/libwayland-client.so.0", "/lib/libX11.so.6"},
         DisplayOpenerKind::Xlib, "/lib/libX11.so.6"},
        {"a Wayland client", {"/lib/libwayland-client.so.0"}, DisplayOpenerKind::Wayland,
         "/lib/libwayland-client.so.0"},
        // Qt's Gui brings the X library in: Qt, not Xlib, picks and opens the display.
        {"Qt 6", {"/lib/libX11.so.6", "/lib/libQt6Gui.so.6", "/lib/libxcb.so.1"}, DisplayOpenerKind::Qt6,
         "/lib/libQt6Gui.so.6"},
        {"Qt 5", {"/lib/libQt5Gui.so.5.15.8", "/lib/libwayland-client.so.0"}, DisplayOpenerKind::Qt5,
         "/lib/libQt5Gui.so.5.15.8"},
        // No call of theirs can be made, or no file found to load.
        {"xcb alone", {"/lib/libxcb.so.1"}, DisplayOpenerKind::None, ""},
        {"names the reading did not find", {"libgtk-3.so.0", "libX11.so.6"}, DisplayOpenerKind::None, ""},
        {"GTK's image library", {"/lib/libgdk_pixbuf-2.0.so.0", "/lib/libX11-xcb.so.1"}, DisplayOpenerKind::None, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const DisplayOpener opener = displayOpenerOf(row.files);
        EXPECT_EQ(opener.kind, row.kind);
        EXPECT_EQ(opener.library, row.library);
    }
}

// Sets one variable for a scope.
class Variable {
public:
    Variable(const char* name, const char* value) : name_(name)
    {
        const char* old = std::getenv(name);
        if (old != nullptr) old_ = old;
        had_ = old != nullptr;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~Variable()
    {
        if (had_) {
            ::setenv(name_, old_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

fs::path standInProbe(const std::string& name, const std::string& body)
{
    const fs::path folder = fs::path(::testing::TempDir()) / ("display-probe-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path path = folder / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms(0755));
    return path;
}

TEST(DisplayLibraryProbeTest, TheProbesEndIsTheVerdict)
{
    const Variable display("DISPLAY", ":7");
    const Variable wayland("WAYLAND_DISPLAY", nullptr);
    const Variable backend("GDK_BACKEND", "x11");
    const Variable authority("XAUTHORITY", "");
    const DisplayOpener gtk{DisplayOpenerKind::Gtk3, "/lib/libgtk-3.so.0"};
    using Kind = DisplayProbeAnswer::Kind;
    struct Row {
        const char* name;
        std::string body;
        Kind kind;
        std::string reason;
    };
    const std::string said = "its display library libgtk-3.so.0 ";
    const std::string variables = "(GDK_BACKEND x11, DISPLAY :7, XAUTHORITY empty)";
    const Row rows[] = {
        {"opens", "exit 0", Kind::Opens, ""},
        {"opens none, in its words",
         "echo '(vantrel-display-probe:123): Gdk-WARNING **: 10:01:02.345: no shell' >&2\necho 'second line'\nexit 1",
         Kind::Refused, said + "opens none " + variables + ": Gdk-WARNING **: no shell; second line"},
        {"opens none, silent", "exit 1", Kind::Refused, said + "opens none " + variables},
        // Words past the limit are cut; the last line, the probe's finding, stays.
        {"opens none, at length", "printf '%0500d\\n' 0 >&2\necho 'the finding'\nexit 1", Kind::Refused,
         said + "opens none " + variables + ": " + std::string(400, '0') + "...; the finding"},
        {"hangs", "exec sleep 60", Kind::Refused, said + "did not open a display within 1 seconds " + variables},
        {"hangs with its output closed", "exec sleep 60 >/dev/null 2>&1", Kind::Refused,
         said + "did not open a display within 1 seconds " + variables},
        {"crashes", "kill -SEGV $$", Kind::Refused, said + "ended by signal 11 opening a display " + variables},
        // Answers marked in its output (\001) hold the deadline off: a slow display is waited for...
        {"answers past the first deadline, then opens",
         "for i in 1 2 3 4 5 6 7 8; do printf '\\001'; sleep 0.3; done\nexit 0", Kind::Opens, ""},
        // ...until they stop: said as silence once any answer came, within the first deadline or past it.
        {"answers, then goes silent", "printf '\\001'; sleep 0.3; printf '\\001'\nexec sleep 60", Kind::Refused,
         said + "did not open a display: no answer came to it for 1 seconds " + variables},
        {"answers further apart than the deadline", "printf '\\001'; sleep 0.6; printf '\\001'; sleep 1.5\nexit 0",
         Kind::Refused, said + "did not open a display: no answer came to it for 1 seconds " + variables},
        {"answers past the first deadline, then goes silent",
         "for i in 1 2 3 4 5; do printf '\\001'; sleep 0.3; done\nexec sleep 60", Kind::Refused,
         said + "did not open a display: no answer came to it for 1 seconds " + variables},
        {"the marks are none of its words", "printf 'no \\001shell\\n'; printf '\\001'\nexit 1", Kind::Refused,
         said + "opens none " + variables + ": no shell"},
        {"cannot load the library", "echo 'vantrel-display-probe: cannot load the library: x'\nexit 2",
         Kind::CannotAsk, "vantrel-display-probe: cannot load the library: x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path probe = standInProbe("probe", row.body);
        const DisplayProbeAnswer answer = askDisplayLibrary(gtk, probe.string(), std::chrono::seconds(1));
        EXPECT_EQ(answer.kind, row.kind);
        EXPECT_EQ(answer.reason, row.reason);
    }
    const DisplayProbeAnswer missing =
        askDisplayLibrary(gtk, "/nonexistent/vantrel-display-probe", std::chrono::milliseconds(300));
    EXPECT_EQ(missing.kind, Kind::CannotAsk);
    // A part of a second is said as a whole one more: no wait is said shorter than it was.
    EXPECT_EQ(askDisplayLibrary(gtk, standInProbe("probe", "exec sleep 60").string(), std::chrono::milliseconds(1500))
                  .reason,
              said + "did not open a display within 2 seconds " + variables);
}

TEST(DisplayLibraryProbeTest, NoDisplayNamedSaysWhatToSet)
{
    const Variable display("DISPLAY", nullptr);
    const Variable wayland("WAYLAND_DISPLAY", "");
    const Variable backend("GDK_BACKEND", nullptr);
    const Variable authority("XAUTHORITY", nullptr);
    const fs::path probe = standInProbe("refusing", "exit 1");
    EXPECT_EQ(askDisplayLibrary({DisplayOpenerKind::Gtk3, "/l/libgtk-3.so.0"}, probe.string(),
                                std::chrono::seconds(5))
                  .reason,
              "its display library libgtk-3.so.0 opens none (WAYLAND_DISPLAY empty; set DISPLAY or WAYLAND_DISPLAY "
              "to a running display server)");
    EXPECT_EQ(askDisplayLibrary({DisplayOpenerKind::Xlib, "/l/libX11.so.6"}, probe.string(), std::chrono::seconds(5))
                  .reason,
              "its display library libX11.so.6 opens none (set DISPLAY to a running display server)");
}

TEST(DisplayLibraryProbeTest, ASignalEndsTheWaitAndTheProbe)
{
    const fs::path marker = fs::path(::testing::TempDir()) / ("probe-pid-" + std::to_string(::getpid()));
    const fs::path probe = standInProbe("hanging", "echo $$ > '" + marker.string() + "'\nexec sleep 60");
    {
        const platform::InterruptScope scope;
        std::thread user([] {
            ::usleep(200000);
            ::kill(::getpid(), SIGTERM);
        });
        EXPECT_THROW(askDisplayLibrary({DisplayOpenerKind::Xlib, "/l/libX11.so.6"}, probe.string(),
                                       std::chrono::seconds(60)),
                     platform::EInterrupted);
        user.join();
    }
    platform::resetInterruptionForTesting();
    std::string pid;
    std::ifstream(marker) >> pid;
    ASSERT_FALSE(pid.empty());
    // Killed and reaped: no such process is left.
    EXPECT_NE(::kill(std::stoi(pid), 0), 0);
}

#ifdef VANTREL_DISPLAY_PROBE
// The real probe and this machine's libraries, with no display to open.
TEST(DisplayLibraryProbeTest, TheLibrariesOfThisMachineOpenNoDisplayThatIsNotThere)
{
    const Variable display("DISPLAY", ":93457");
    const Variable wayland("WAYLAND_DISPLAY", "vantrel-no-such-socket");
    const Variable runtime("XDG_RUNTIME_DIR", ::testing::TempDir().c_str());
    const Variable backend("GDK_BACKEND", nullptr);
    struct Row {
        const char* name;
        DisplayOpenerKind kind;
        const char* library;
    };
    const Row rows[] = {
        {"Xlib", DisplayOpenerKind::Xlib, "/lib/x86_64-linux-gnu/libX11.so.6"},
        {"Wayland", DisplayOpenerKind::Wayland, "/lib/x86_64-linux-gnu/libwayland-client.so.0"},
        {"GTK 3", DisplayOpenerKind::Gtk3, "/lib/x86_64-linux-gnu/libgtk-3.so.0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!fs::exists(row.library)) GTEST_SKIP() << row.library << " is not installed";
        const DisplayProbeAnswer answer =
            askDisplayLibrary({row.kind, row.library}, VANTREL_DISPLAY_PROBE, std::chrono::seconds(30));
        EXPECT_EQ(answer.kind, DisplayProbeAnswer::Kind::Refused) << answer.reason;
    }
    const DisplayProbeAnswer unloadable = askDisplayLibrary(
        {DisplayOpenerKind::Xlib, "/nonexistent/libX11.so.6"}, VANTREL_DISPLAY_PROBE, std::chrono::seconds(30));
    EXPECT_EQ(unloadable.kind, DisplayProbeAnswer::Kind::CannotAsk);
    EXPECT_NE(unloadable.reason.find("cannot load the library"), std::string::npos) << unloadable.reason;
}

// The answers that hold the wait open are bytes the library took from its
// sockets, counted by the probe itself: a peek, which leaves the bytes
// pending, counts none; a datagram cut to the room given counts what it left.
TEST(DisplayLibraryProbeTest, OnlyBytesTheLibraryTookAreAnswers)
{
    using Kind = DisplayProbeAnswer::Kind;
    struct Row {
        const char* mode;
        Kind kind;
    };
    for (const Row& row : {Row{"read", Kind::Opens}, Row{"peek", Kind::Refused}, Row{"trunc", Kind::Refused}}) {
        SCOPED_TRACE(row.mode);
        const Variable answers("VANTREL_TEST_ANSWERS", row.mode);
        const DisplayProbeAnswer answer = askDisplayLibrary({DisplayOpenerKind::Xlib, VANTREL_ANSWERING_LIBRARY},
                                                            VANTREL_DISPLAY_PROBE, std::chrono::seconds(1));
        EXPECT_EQ(answer.kind, row.kind) << answer.reason;
        if (row.kind == Kind::Refused) {
            EXPECT_NE(answer.reason.find("within 1 seconds"), std::string::npos) << answer.reason;
        }
    }
}

// The probe's socket reads are libc's own underneath: a library's reader
// thread blocked in read() is still cancelled there, and errno is libc's.
TEST(DisplayLibraryProbeTest, TheLibrarysReadsStayCancellable)
{
    const Variable answers("VANTREL_TEST_ANSWERS", "cancel");
    const DisplayProbeAnswer answer = askDisplayLibrary({DisplayOpenerKind::Xlib, VANTREL_ANSWERING_LIBRARY},
                                                        VANTREL_DISPLAY_PROBE, std::chrono::seconds(5));
    EXPECT_EQ(answer.kind, DisplayProbeAnswer::Kind::Opens) << answer.reason;
}

// A library the loader brings in before the probe (LD_PRELOAD) may read in
// its constructor, before the probe has found libc's reads: the probe still
// asks the display library, and does not crash.
TEST(DisplayLibraryProbeTest, AReadBeforeTheProbesStartIsMade)
{
    const Variable answers("VANTREL_TEST_ANSWERS", "read");
    const Variable early("VANTREL_TEST_EARLY_READ", "1");
    const Variable preload("LD_PRELOAD", VANTREL_ANSWERING_LIBRARY);
    const DisplayProbeAnswer answer = askDisplayLibrary({DisplayOpenerKind::Xlib, VANTREL_ANSWERING_LIBRARY},
                                                        VANTREL_DISPLAY_PROBE, std::chrono::seconds(5));
    EXPECT_EQ(answer.kind, DisplayProbeAnswer::Kind::Opens) << answer.reason;
}

// Qt's own choice of platform plugin (QT_QPA_PLATFORM, a list of fall-backs
// included) and the screen it opens are the verdict, asked of the Qt library itself.
TEST(DisplayLibraryProbeTest, QtsOwnPlatformChoiceIsTheVerdict)
{
    const char* qt = "/usr/lib/x86_64-linux-gnu/libQt6Gui.so.6";
    if (!fs::exists(qt)) GTEST_SKIP() << qt << " is not installed";
    const Variable display("DISPLAY", ":93457");
    const Variable wayland("WAYLAND_DISPLAY", nullptr);
    const Variable authority("XAUTHORITY", nullptr);
    using Kind = DisplayProbeAnswer::Kind;
    struct Row {
        const char* platform;
        Kind kind;
        std::string said;
    };
    const Row rows[] = {
        {"nosuch", Kind::Refused, "Could not find the Qt platform plugin \"nosuch\""},
        {"xcb", Kind::Refused, "could not connect to display :93457"},
        {"nosuch;offscreen", Kind::Opens, ""},
        {"offscreen", Kind::Opens, ""},
        // A plugin that comes up with no screen: the program's first window would abort it.
        {"linuxfb:fb=/nonexistent/fb0", Kind::Refused, "linuxfb: Failed to initialize screen; its platform plugin "
                                                       "opens no screen"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.platform);
        const Variable platform("QT_QPA_PLATFORM", row.platform);
        const DisplayProbeAnswer answer =
            askDisplayLibrary({DisplayOpenerKind::Qt6, qt}, VANTREL_DISPLAY_PROBE, std::chrono::seconds(30));
        EXPECT_EQ(answer.kind, row.kind) << answer.reason;
        EXPECT_NE(answer.reason.find(row.said), std::string::npos) << answer.reason;
        if (row.kind == Kind::Refused) {
            EXPECT_EQ(answer.reason.rfind("its display library libQt6Gui.so.6 opens none (QT_QPA_PLATFORM " +
                                              std::string(row.platform) + ", DISPLAY :93457): ",
                                          0),
                      0u)
                << answer.reason;
        }
    }
}
#endif

}  // namespace
}  // namespace vantrel
