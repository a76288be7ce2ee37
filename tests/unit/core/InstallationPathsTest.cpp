#include "core/InstallationPaths.h"

#include "app/Shell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

TEST(InstallationPaths, CompanionFilesBesideTheProgramFolder) {
    fs::path bin = getExecutableFolder();
    fs::path root = bin.parent_path();
    EXPECT_EQ(getCertAuthConfigPath(), (root / "config" / "CertAuthConfig.json").string());
    EXPECT_EQ(getFileServerConfigPath(), (root / "config" / "tessilyConfig.json").string());
    EXPECT_EQ(getProgramFilePath("x.txt"), (bin / "x.txt").string());
    EXPECT_EQ(getCertificatePath("no-such-cert.pem"), "");

    fs::create_directories(root / "certs");
    std::ofstream(root / "certs" / "present-cert.pem") << "pem";
    EXPECT_EQ(getCertificatePath("present-cert.pem"), (root / "certs" / "present-cert.pem").string());
    fs::remove(root / "certs" / "present-cert.pem");
}

TEST(InstallationPaths, ViewerFolderFromTheEnvironment) {
    unsetenv("Lumikon_64");
    EXPECT_FALSE(getEnvironmentPath("Lumikon_64").isSet);
    EXPECT_EQ(getViewerFilePath("Lumikon"), "");

    std::string dir = testing::TempDir();
    std::ofstream(dir + "/Lumikon") << "";
    setenv("Lumikon_64", dir.c_str(), 1);
    EXPECT_EQ(getViewerFilePath("Lumikon"), (fs::path(dir) / "Lumikon").string());
    EXPECT_EQ(getViewerFilePath("missing"), "");
    setenv("Lumikon_64", "", 1);
    EXPECT_TRUE(getEnvironmentPath("Lumikon_64").isSet) << "set but empty";
    // Not the working folder's program, even when there is one.
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    EXPECT_EQ(getViewerFilePath("Lumikon"), "");
    fs::current_path(before);
    unsetenv("Lumikon_64");
}

TEST(InstallationPaths, ParseInt) {
    struct Row {
        const char* text;
        int base;
        int status;
        std::int32_t value;
    };
    const Row rows[] = {
        {"8080", 10, 0, 8080}, {"-12", 10, 0, -12}, {"80x0", 10, -1, 80},
        {"", 10, -1, 0},       {"99999999999", 10, -1, 0}, {"ff", 16, 0, 255},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        ParsedInt parsed = parseInt(row.text, row.base);
        EXPECT_EQ(parsed.status, row.status);
        if (row.status == 0 || row.value != 0) {
            EXPECT_EQ(parsed.value, row.value);
        }
    }
}

TEST(InstallationPaths, ReadFileBytes) {
    std::string file = testing::TempDir() + "/bytes.bin";
    std::ofstream(file, std::ios::binary).write("a\0\r\nb", 5);
    EXPECT_EQ(readFileBytes(file), (std::vector<std::uint8_t>{'a', 0, '\r', '\n', 'b'}));
    EXPECT_TRUE(readFileBytes("/no/such/file").empty());
}

TEST(ShellLine, SplitsAtBlanks) {
    using Words = std::vector<std::string>;
    struct Row {
        const char* line;
        Words words;
    };
    const Row rows[] = {
        {"", {}},
        {"exit", {"exit"}},
        {"-h host   enumerate processor", {"-h", "host", "enumerate", "processor"}},
        {" leading", {"", "leading"}},
        {"trailing  ", {"trailing"}},
        {"tab\tseparated", {"tab", "separated"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(splitShellLine(row.line), row.words);
    }
}

}  // namespace
}  // namespace vantrel
