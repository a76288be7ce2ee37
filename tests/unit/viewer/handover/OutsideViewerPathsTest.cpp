// Where the outside viewers are found: the defaults beside the program and
// the settings file of the installation's config folder.
#include "viewer/handover/OutsideViewerPaths.h"

#include "tests/unit/viewer/handover/HandoverTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace lumikon::test {
namespace {

namespace fs = std::filesystem;

struct ViewerPathsCase {
    const char* settings;  // nullptr: no file
    OutsideViewerPaths expected;  // relative to bin/, "/..." as given
};

std::string expectedViewerPath(const fs::path& bin, const std::string& path) {
    return path.front() == '/' ? path : (bin / path).string();
}

TEST(OutsideViewerPathsTest, DefaultsBesideTheProgramEachReplacedByTheSettingsFile) {
    // Deeper than the JSON reader goes: its refusal is a thrown exception.
    const std::string tooDeep = std::string(1200, '[') + std::string(1200, ']');
    const ViewerPathsCase cases[] = {
        {nullptr, {"putty", "LegacyViewer/NorvexKVMConnect", "tvnviewer", "Brindo"}},
        {R"({"tvnViewer": "/usr/local/bin/vnc-adapter", "brindo": "viewers/Brindo2"})",
         {"putty", "LegacyViewer/NorvexKVMConnect", "/usr/local/bin/vnc-adapter", "viewers/Brindo2"}},
        {R"({"putty": "/usr/bin/putty", "legacyViewer": "/opt/legacy/run"})",
         {"/usr/bin/putty", "/opt/legacy/run", "tvnviewer", "Brindo"}},
        // What is not a path leaves the default.
        {R"({"putty": 5, "legacyViewer": "", "tvnViewer": ["x"], "brindo": null})",
         {"putty", "LegacyViewer/NorvexKVMConnect", "tvnviewer", "Brindo"}},
        {"not json {", {"putty", "LegacyViewer/NorvexKVMConnect", "tvnviewer", "Brindo"}},
        {R"(["a list"])", {"putty", "LegacyViewer/NorvexKVMConnect", "tvnviewer", "Brindo"}},
        {tooDeep.c_str(), {"putty", "LegacyViewer/NorvexKVMConnect", "tvnviewer", "Brindo"}},
    };
    for (const ViewerPathsCase& row : cases) {
        HandoverFolder root;
        const fs::path bin = root.path / "bin";
        fs::create_directories(bin);
        fs::create_directories(root.path / "config");
        if (row.settings != nullptr) std::ofstream(root.path / "config" / "outsideViewers.json") << row.settings;

        const OutsideViewerPaths paths = loadOutsideViewerPaths(bin.string());
        const std::string label = row.settings != nullptr ? std::string(row.settings).substr(0, 80) : "(no file)";
        EXPECT_EQ(paths.putty, expectedViewerPath(bin, row.expected.putty)) << label;
        EXPECT_EQ(paths.legacyViewer, expectedViewerPath(bin, row.expected.legacyViewer)) << label;
        EXPECT_EQ(paths.tvnViewer, expectedViewerPath(bin, row.expected.tvnViewer)) << label;
        EXPECT_EQ(paths.brindo, expectedViewerPath(bin, row.expected.brindo)) << label;
    }
}

}  // namespace
}  // namespace lumikon::test
