// Whether a program needs a display: the libraries a trial start finds it
// linking (and, where no trial can be made, those its files name), judged
// against the programs of this machine.
#include "redirection/ProgramDisplay.h"

#include "redirection/ChildProcess.h"
#include "redirection/ProgramLibraries.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Works on lists of names alone, with no program started. Both a mapped file's full path and a
// bare soname must lead to the same judgement, because a trial start yields the former and reading
// the files can yield the latter.
TEST(ProgramDisplayTest, DisplayLibrariesAreToldFromOthers)
{
    struct Row {
        const char* name;
        std::vector<std::string> files;
        bool x11;
        bool wayland;
    };
    // The toolkits count for X11 and Wayland alike, as either may show their window. The last row
    // guards against loose matching: libX11-data merely begins like the library, and
    // /opt/libX11.so/libc.so has the name in its folder, while its file is libc.so.
    const Row rows[] = {
        {"console program", {"/usr/bin/plink", "/lib/x86_64-linux-gnu/libc.so.6", "libgssapi_krb5.so.2"}, false,
         false},
        {"X program", {"/usr/bin/xterm", "/lib/x86_64-linux-gnu/libX11.so.6"}, true, false},
        {"xcb program, named only", {"libxcb.so.1"}, true, false},
        {"Wayland client", {"/usr/lib/x86_64-linux-gnu/libwayland-client.so.0"}, false, true},
        {"GTK 3", {"/usr/lib/x86_64-linux-gnu/libgtk-3.so.0"}, true, true},
        {"GTK 2's GDK", {"/usr/lib/x86_64-linux-gnu/libgdk-x11-2.0.so.0"}, true, true},
        {"Qt 6 Gui", {"/usr/lib/x86_64-linux-gnu/libQt6Gui.so.6"}, true, true},
        // Image and X-named libraries that open no display.
        {"pictures, no display", {"libgdk_pixbuf-2.0.so.0", "libXau.so.6", "libX11-data", "/opt/libX11.so/libc.so"},
         false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ProgramDisplayUse use = displayUseOfLibraries(row.files);
        EXPECT_EQ(use.x11, row.x11);
        EXPECT_EQ(use.wayland, row.wayland);
        // The library is named exactly when a display is needed, so a refusal that quotes it has a
        // name to quote.
        EXPECT_EQ(use.needsDisplay(), !use.library.empty());
    }
}

// Sets the variables of a row and puts the old values back.
class DisplayVariables {
public:
    // A null value unsets the variable, which differs from setting it to an empty string. Name
    // each variable once: the old values go back in list order, so a second entry for one name
    // would put back the first entry's value last.
    explicit DisplayVariables(const std::vector<std::pair<const char*, const char*>>& values)
    {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            // The old value is copied before the change, because setenv or unsetenv may invalidate
            // the pointer that getenv returned.
            saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
            if (value != nullptr) {
                ::setenv(name, value, 1);
            } else {
                ::unsetenv(name);
            }
        }
    }
    ~DisplayVariables()
    {
        for (const Saved& saved : saved_) {
            // A variable that was unset is unset again; setting it to the empty saved string would
            // leave it present for later tests.
            if (saved.set) {
                ::setenv(saved.name, saved.value.c_str(), 1);
            } else {
                ::unsetenv(saved.name);
            }
        }
    }
    // A copy would put the old values back a second time, possibly over a later change.
    DisplayVariables(const DisplayVariables&) = delete;
    DisplayVariables& operator=(const DisplayVariables&) = delete;

private:
    struct Saved {
        // Only the pointer is kept, so the name must outlive this object; the tests pass string
        // literals.
        const char* name;
        bool set;
        std::string value;
    };
    std::vector<Saved> saved_;
};

TEST(ProgramDisplayTest, AWindowProgramNeedsADisplayThatOpensAConsoleProgramNone)
{
    const fs::path runtime = fs::path(::testing::TempDir()) / ("display-runtime-" + std::to_string(::getpid()));
    fs::create_directories(runtime);
    // Nothing is created at this path, so a connection fails with "No such file or directory". One
    // row names it in full and another as wayland-absent with the runtime folder; both must arrive
    // at the same socket path.
    const std::string absent = runtime.string() + "/wayland-absent";
    // Only the two flags and the library name are set by hand; the opener keeps its default,
    // unlike in the tests that take their use from displayUseOfLibraries.
    const ProgramDisplayUse gtk{true, true, "libgtk-3.so.0"};
    const ProgramDisplayUse x{true, false, "libX11.so.6"};
    const ProgramDisplayUse wayland{false, true, "libwayland-client.so.0"};
    struct Row {
        const char* name;
        ProgramDisplayUse use;
        const char* display;
        const char* waylandDisplay;
        const char* runtime;
        std::string expected;
    };
    // A variable counts only if the program can use that kind of display: an X program with just
    // WAYLAND_DISPLAY set is told to set DISPLAY. Where both kinds are usable and both fail, the
    // refusal gives the Wayland failure first, then the X one.
    const Row rows[] = {
        {"console program, no display", {}, nullptr, nullptr, nullptr, ""},
        {"GTK, nothing named", gtk, nullptr, nullptr, nullptr,
         "no display to show its window on (set DISPLAY or WAYLAND_DISPLAY to a running display server)"},
        {"X only, a Wayland display named", x, nullptr, "wayland-0", runtime.c_str(),
         "no display to show its window on (set DISPLAY to a running display server)"},
        {"Wayland only, an X display named", wayland, ":0", nullptr, nullptr,
         "no display to show its window on (set WAYLAND_DISPLAY to a running display server)"},
        {"empty values name nothing", gtk, "", "", nullptr,
         "no display to show its window on (set DISPLAY or WAYLAND_DISPLAY to a running display server)"},
        {"no compositor at the socket", wayland, nullptr, absent.c_str(), nullptr,
         "no display to show its window on: could not connect to the Wayland display " + absent + " (" + absent +
             "); No such file or directory"},
        {"a socket name without its folder", wayland, nullptr, "wayland-0", nullptr,
         "no display to show its window on: could not connect to the Wayland display wayland-0; XDG_RUNTIME_DIR is "
         "not set"},
        {"neither opens, both said", gtk, "not-a-display", "wayland-absent", runtime.c_str(),
         "no display to show its window on: could not connect to the Wayland display wayland-absent (" + absent +
             "); No such file or directory; could not connect to display not-a-display; it is no display name"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All three variables are set or unset for each row, so a display of the machine running
        // the tests cannot change the outcome.
        const DisplayVariables variables(
            {{"DISPLAY", row.display}, {"WAYLAND_DISPLAY", row.waylandDisplay}, {"XDG_RUNTIME_DIR", row.runtime}});
        EXPECT_EQ(programDisplayRefusal(row.use), row.expected);
    }
}

// What the program does itself decides whether its toolkit is asked: GTK
// refuses to initialise in a set-id process whatever the display; Qt allows
// one only where the program says so, and reads qt.conf and platform
// plugins from the program's folder, none of which the probe's Qt would see:
// our readers judge such a Qt program. The stand-in probe would say "opens".
TEST(ProgramDisplayTest, WhatTheProgramDecidesItselfIsNotAskedOfTheProbe)
{
    const fs::path base = fs::path(::testing::TempDir()) / ("display-own-" + std::to_string(::getpid()));
    const fs::path plain = base / "plain";
    const fs::path settings = base / "settings";
    const fs::path plugins = base / "plugins";
    fs::create_directories(plain);
    // The empty platforms folder is enough for the row that expects our readers to judge; no
    // plugin file is put in it.
    fs::create_directories(plugins / "platforms");
    fs::create_directories(settings);
    std::ofstream(settings / "qt.conf") << "[Paths]\nPlugins = plugins\n";
    const fs::path probe = base / "opens";
    std::ofstream(probe) << "#!/bin/sh\nexit 0\n";
    fs::permissions(probe, fs::perms(0755));
    const DisplayVariables variables({{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}});
    const std::string read = "no display to show its window on (set DISPLAY or WAYLAND_DISPLAY to a running display server)";
    const std::string setId = "it runs set-user-ID or set-group-ID (with an effective user or group other than its real "
                              "one), and its display library ";
    const std::string refuses = " refuses to initialise in such a process";
    struct Row {
        const char* name;
        const char* library;
        IdChange ids;
        fs::path folder;
        std::string expected;
    };
    // An empty text means the probe was asked, the "set DISPLAY" text means our readers judged,
    // and the set-id text means the toolkit itself rules the program out. Unknown ids part the
    // toolkits: GTK still goes to the probe, Qt to our readers. A qt.conf matters to Qt alone, and
    // an empty folder name does not keep Qt from the probe.
    const Row rows[] = {
        {"GTK 3, set-id", "/lib/libgtk-3.so.0", IdChange::Changes, plain, setId + "libgtk-3.so.0" + refuses},
        {"GTK 2, set-id", "/lib/libgtk-x11-2.0.so.0", IdChange::Changes, plain, setId + "libgtk-x11-2.0.so.0" + refuses},
        {"GTK 4, set-id", "/lib/libgtk-4.so.1", IdChange::Changes, plain, setId + "libgtk-4.so.1" + refuses},
        {"GTK 3, not set-id", "/lib/libgtk-3.so.0", IdChange::None, settings, ""},
        {"GTK 3, its set-id untold", "/lib/libgtk-3.so.0", IdChange::Unknown, plain, ""},
        {"Qt, set-id", "/lib/libQt6Gui.so.6", IdChange::Changes, plain, read},
        {"Qt, its set-id untold", "/lib/libQt5Gui.so.5", IdChange::Unknown, plain, read},
        {"Qt, qt.conf beside it", "/lib/libQt6Gui.so.6", IdChange::None, settings, read},
        {"Qt, platform plugins beside it", "/lib/libQt6Gui.so.6", IdChange::None, plugins, read},
        {"Qt, neither beside it", "/lib/libQt6Gui.so.6", IdChange::None, plain, ""},
        {"Qt, its folder not looked at", "/lib/libQt6Gui.so.6", IdChange::None, fs::path(), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProgramDisplayUse use = displayUseOfLibraries({row.library});
        ASSERT_NE(use.opener.kind, DisplayOpenerKind::None);
        // A list of libraries says nothing about the program's ids or folder, so the row supplies
        // both after the use is made.
        use.opener.idChange = row.ids;
        use.opener.programFolder = row.folder.string();
        EXPECT_EQ(programDisplayRefusal(use, std::chrono::seconds(30), probe.string()), row.expected);
    }
}

#ifdef VANTREL_DISPLAY_PROBE
// A library that can be asked gives the verdict; where the probe cannot ask
// it, our reading of the display does.
TEST(ProgramDisplayTest, TheLibraryIsAskedWhereItCanBe)
{
    const char* xlib = "/lib/x86_64-linux-gnu/libX11.so.6";
    if (!fs::exists(xlib)) GTEST_SKIP() << xlib << " is not installed";
    const DisplayVariables variables({{"DISPLAY", ":93457"}, {"WAYLAND_DISPLAY", nullptr}, {"XAUTHORITY", nullptr}});
    const ProgramDisplayUse use = displayUseOfLibraries({xlib});
    ASSERT_EQ(use.opener.kind, DisplayOpenerKind::Xlib);
    // The wording tells who answered: this is the library's failure as the probe reports it,
    // whereas the missing probe below leaves our reading, which names the socket it tried, X93457
    // for display :93457.
    EXPECT_EQ(programDisplayRefusal(use, std::chrono::seconds(30), VANTREL_DISPLAY_PROBE),
              "no display to show its window on: its display library libX11.so.6 opens none (DISPLAY :93457): "
              "cannot open display");
    EXPECT_EQ(programDisplayRefusal(use, std::chrono::seconds(30), "/nonexistent/vantrel-display-probe"),
              "no display to show its window on: could not connect to display :93457; no X server at "
              "/tmp/.X11-unix/X93457 (No such file or directory)");
}
#endif

// The library files of a list, each by its real path (the loader maps the
// file a soname's link leads to), the loader's own left out (the loader is
// no DT_NEEDED entry).
std::set<std::string> libraryFiles(const std::vector<std::string>& files)
{
    // A set, so two links to one file count once and the order of loading does not matter in the
    // comparison.
    std::set<std::string> found;
    for (const std::string& file : files) {
        const std::string name = fs::path(file).filename().string();
        // The test is on the file name, not the path. It also drops the program itself, such as
        // /bin/true, which a list may hold beside its libraries.
        if (name.find(".so") == std::string::npos || name.rfind("ld-linux", 0) == 0) continue;
        std::error_code error;
        const fs::path real = fs::canonical(file, error);
        // A name that cannot be resolved, such as a bare soname, is kept as it stands instead of
        // throwing or vanishing.
        found.insert(error ? file : real.string());
    }
    return found;
}

// What the files name is what the loader maps, for the programs of this
// machine (the window programs where they are installed), a script included.
TEST(ProgramDisplayTest, TheFilesNameTheLibrariesTheLoaderMaps)
{
    const fs::path folder = fs::path(::testing::TempDir()) / ("display-script-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path script = folder / "terminal";
    std::ofstream(script) << "#!/bin/sh\nexit 0\n";
    fs::permissions(script, fs::perms(0755));
    // The script has no libraries of its own: those mapped belong to its interpreter, so the
    // reading must follow the #! line to /bin/sh.
    std::vector<std::string> programs{"/bin/true", "/bin/sh", script.string()};
    for (const char* window : {"/usr/bin/putty", "/usr/bin/xterm", "/usr/bin/Xvfb"}) {
        if (fs::exists(window)) programs.emplace_back(window);
    }
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        const ProgramRunCheck traced = checkProgramRun(program);
        ASSERT_EQ(traced.refusal, "");
        const std::set<std::string> mapped = libraryFiles(traced.libraries);
        // With nothing mapped the loop below would check nothing and pass.
        ASSERT_FALSE(mapped.empty()) << "a trial start shows the libraries mapped";
        const std::vector<std::string> read = programLibrariesFromFiles(program);
        const std::set<std::string> named = libraryFiles(read);
        // Checked in one direction: each mapped library must be named, but the files may name more
        // than was mapped. The display verdicts below must still agree.
        for (const std::string& name : mapped) EXPECT_TRUE(named.count(name) == 1) << name << " is not named";
        EXPECT_EQ(displayUseOfLibraries(read).needsDisplay(), displayUseOfLibraries(traced.libraries).needsDisplay());
    }
    // Agreement alone would also hold if both ways were wrong alike, so two programs with known
    // answers are checked where installed: putty opens X windows, plink runs in a console.
    if (fs::exists("/usr/bin/putty")) {
        EXPECT_TRUE(displayUseOfLibraries(checkProgramRun("/usr/bin/putty").libraries).x11);
    }
    if (fs::exists("/usr/bin/plink")) {
        EXPECT_FALSE(displayUseOfLibraries(checkProgramRun("/usr/bin/plink").libraries).needsDisplay());
    }
}

}  // namespace
}  // namespace vantrel
