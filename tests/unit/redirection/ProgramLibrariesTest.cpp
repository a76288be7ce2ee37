// The reading of a program's libraries from its files is bounded: a file
// made to grow it (a name of a megabyte behind every entry, 65,000 names, a
// chain of 3,000 libraries, thousands of folders, more bytes or time than
// allowed) leaves the libraries untold at the bound, and says which; the
// programs of this machine stay far inside every bound.
#include "redirection/ProgramLibraries.h"

#include "ElfFiles.h"
#include "redirection/ProgramDisplay.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

fs::path librariesFolder(const std::string& name)
{
    const fs::path folder = fs::path(::testing::TempDir()) / ("libraries-" + std::to_string(::getpid())) / name;
    fs::create_directories(folder);
    return folder;
}

std::string numbered(const char* pattern, int number)
{
    char name[64];
    std::snprintf(name, sizeof name, pattern, number);
    return name;
}

// Every DT_NEEDED entry of a file naming one string of a megabyte.
fs::path oneLongNameEverywhere()
{
    const std::string strings = std::string(1, '\0') + std::string(1 << 20, 'n') + '\0';
    std::vector<elffiles::Entry> entries(60000, {DT_NEEDED, 1});
    return elffiles::write(librariesFolder("long-name") / "program", elffiles::elf(entries, strings));
}

fs::path namesWithout(int count)
{
    std::vector<std::string> names;
    for (int n = 0; n < count; ++n) names.push_back(numbered("libn%05d.so", n));
    return elffiles::write(librariesFolder("many-names") / "program", elffiles::needing(names));
}

fs::path manyFolders()
{
    std::string runpath;
    for (int n = 0; n < 2000; ++n) runpath += numbered("/f%d:", n);
    return elffiles::write(librariesFolder("many-folders") / "program", elffiles::needing({"libc.so.6"}, runpath));
}

fs::path longNames()
{
    std::vector<std::string> names;
    for (int n = 0; n < 1000; ++n) names.push_back(numbered("lib%04d", n) + std::string(4000, 'x'));
    return elffiles::write(librariesFolder("long-names") / "program", elffiles::needing(names));
}

TEST(ProgramLibrariesTest, AFileMadeToGrowTheReadingMeetsABound)
{
    ProgramLibraryLimits small;
    small.bytes = 1 << 20;
    ProgramLibraryLimits none;
    none.time = std::chrono::milliseconds(0);
    struct Row {
        const char* name;
        fs::path program;
        ProgramLibraryLimits limits;
        std::string limit;
    };
    const fs::path chain = elffiles::writeChain(librariesFolder("deep-chain"), 3000, "libX11.so.6");
    const Row rows[] = {
        {"a megabyte's name behind every entry", oneLongNameEverywhere(), {},
         "a name in " + (librariesFolder("long-name") / "program").string() + " is longer than 4096 bytes"},
        {"65,000 names", namesWithout(65000), {},
         (librariesFolder("many-names") / "program").string() + " names more than 1024 libraries"},
        {"a chain of 3,000 libraries, libX11 at its end", chain, {},
         "its libraries need one another more than 64 deep"},
        {"2,000 folders to look in", manyFolders(), {},
         "the libraries of " + (librariesFolder("many-folders") / "program").string() +
             " are looked for in more than 1024 folders"},
        {"more bytes than allowed", longNames(), small, "the files it reads come to more than 1 MiB"},
        {"no time at all", "/bin/sh", none, "its files were not read within 0 seconds"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ProgramLibraries read = readProgramLibraries(row.program, row.limits);
        EXPECT_EQ(read.limit, row.limit);
        EXPECT_FALSE(displayUseOfLibraries(read.libraries).needsDisplay());
    }
    // What was read before the bound is kept: the chain up to it.
    EXPECT_EQ(readProgramLibraries(chain).libraries.size(), 65u);
}

TEST(ProgramLibrariesTest, ProgramsOfThisMachineStayInsideEveryBound)
{
    const fs::path chain = elffiles::writeChain(librariesFolder("short-chain"), 20, "libX11.so.6");
    const ProgramLibraries read = readProgramLibraries(chain);
    EXPECT_EQ(read.limit, "");
    ASSERT_GE(read.libraries.size(), 21u);
    EXPECT_TRUE(displayUseOfLibraries(read.libraries).x11) << "libX11 at the chain's end is found";
    for (const char* program : {"/bin/sh", "/usr/bin/putty", "/usr/bin/Xvfb", "/usr/bin/python3"}) {
        if (!fs::exists(program)) continue;
        SCOPED_TRACE(program);
        const ProgramLibraries real = readProgramLibraries(program);
        EXPECT_EQ(real.limit, "");
        EXPECT_FALSE(real.libraries.empty());
    }
}

}  // namespace
}  // namespace vantrel
