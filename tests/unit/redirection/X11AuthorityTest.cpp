// The authority file as the display check reads it: in pieces of any size
// with the same answer as whole, a file of any size read to the entry that
// serves (past its first MiB too) and no further than its bound, and a file
// that is no regular file never waited on.
#include "redirection/X11Authority.h"

#include "X11Bytes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

using x11bytes::authorityEntry;

const std::string kMit = "MIT-MAGIC-COOKIE-1";

// Entries for other displays and hosts, `size` bytes or a little more.
std::string otherEntries(std::size_t size)
{
    // Neither the host nor the display number matches what the tests look up. With 4000 bytes of
    // data an entry is about 4 KB, and only whole entries are added, so the result may exceed the
    // size by nearly one entry.
    const std::string other = authorityEntry(kX11FamilyLocal, "elsewhere", "9", kMit, std::string(4000, 'o'));
    std::string bytes;
    while (bytes.size() < size) bytes += other;
    return bytes;
}

// Shared by the tests of one process and fine to call repeatedly, as an existing folder is no
// error.
fs::path authorityFolder()
{
    const fs::path folder = fs::path(::testing::TempDir()) / ("x11-authority-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

fs::path writeFile(const std::string& name, const std::string& bytes)
{
    const fs::path path = authorityFolder() / name;
    // The temporary stream is destroyed at the end of this statement, so the bytes are flushed and
    // the file closed before a test reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

// A deadline far enough away that it plays no part in the result.
std::chrono::steady_clock::time_point later() { return std::chrono::steady_clock::now() + std::chrono::seconds(60); }

TEST(X11AuthorityTest, PiecesOfAnySizeGiveTheAnswerOfTheWholeFile)
{
    // Two near misses come before the entry that serves: one has the wrong display number, the
    // other the right display but another kind of authorization. The 300 bytes of data need both
    // bytes of the length field (0x012C), which pieces of one byte split.
    const std::string file = authorityEntry(kX11FamilyLocal, "box", "4", kMit, "other-display") +
                             authorityEntry(kX11FamilyLocal, "box", "5", "XDM-AUTHORIZATION-1", "other-kind") +
                             authorityEntry(kX11FamilyLocal, "box", "5", kMit, std::string(300, 'c'));
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64}, file.size()}) {
        SCOPED_TRACE(piece);
        X11AuthorityScanner scanner(kX11FamilyLocal, "box", 5);
        bool found = false;
        // Feeding stops at the first hit. The last piece may be shorter, as substr cuts it at the
        // end of the file.
        for (std::size_t at = 0; at < file.size() && !found; at += piece) found = scanner.feed(file.substr(at, piece));
        ASSERT_TRUE(found);
        EXPECT_EQ(scanner.cookie()->name, kMit);
        EXPECT_EQ(scanner.cookie()->data, std::string(300, 'c'));
        EXPECT_EQ(findX11Cookie(file, kX11FamilyLocal, "box", 5).value().data, scanner.cookie()->data);
    }
}

TEST(X11AuthorityTest, AFileOfAnySizeIsReadToTheEntryThatServes)
{
    // The wild family matches any host, so this entry serves the lookup for the local host "box"
    // on display 3.
    const std::string right = authorityEntry(kX11FamilyWild, "", "3", kMit, "right-cookie");
    struct Row {
        const char* name;
        std::string bytes;
        std::optional<std::string> cookie;
    };
    // Found early, found late, absent and incomplete: the last row lacks only the final byte of
    // the cookie, and such an entry must not count.
    const Row rows[] = {
        {"the right entry first, then 2 MiB", right + otherEntries(2 << 20), "right-cookie"},
        {"the right entry past the first 2 MiB", otherEntries(2 << 20) + right, "right-cookie"},
        {"no right entry in 3 MiB", otherEntries(3 << 20), std::nullopt},
        {"the right entry cut short at the end", otherEntries(1 << 20) + right.substr(0, right.size() - 1),
         std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path path = writeFile("sized", row.bytes);
        const X11AuthorityLookup lookup = lookUpX11Cookie(path, kX11FamilyLocal, "box", 3, later());
        // Finding no cookie is an ordinary outcome, with no refusal and no lateness reported.
        EXPECT_EQ(lookup.refusal, "");
        EXPECT_FALSE(lookup.late);
        ASSERT_EQ(lookup.cookie.has_value(), row.cookie.has_value());
        if (row.cookie) {
            EXPECT_EQ(lookup.cookie->data, *row.cookie);
        }
    }
}

TEST(X11AuthorityTest, NoMoreThanItsBoundIsRead)
{
    // A sparse file: its zeros read as empty entries up to the bound, the
    // right entry lies past it.
    const fs::path path = authorityFolder() / "past-the-bound";
    {
        std::ofstream(path, std::ios::trunc).close();
    }
    // The empty display number matches any display, so this entry would serve if it were read.
    // Only its place in the file keeps it from being found.
    const std::string right = authorityEntry(kX11FamilyWild, "", "", kMit, "too-far");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The entry's first byte lies exactly at the limit, and the gap before it takes up no data.
    ASSERT_EQ(::pwrite(fd, right.data(), right.size(), static_cast<off_t>(kX11AuthorityReadLimit)),
              static_cast<ssize_t>(right.size()));
    ::close(fd);
    EXPECT_FALSE(lookUpX11Cookie(path, kX11FamilyLocal, "box", 0, later()).cookie);
}

TEST(X11AuthorityTest, WhatIsNoRegularFileIsNeverWaitedOn)
{
    const fs::path fifo = authorityFolder() / "fifo";
    // A FIFO left from an earlier run with the same process id would make mkfifo fail.
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Nobody opens the writing end, so a plain blocking open would hang here.
    const X11AuthorityLookup fromFifo = lookUpX11Cookie(fifo, kX11FamilyLocal, "box", 0, later());
    EXPECT_FALSE(fromFifo.cookie);
    EXPECT_EQ(fromFifo.refusal, "its authority file " + fifo.string() +
                                    " is a FIFO, on which a window program's X library would wait without end");
    // A folder, a device and a missing file give no cookie either, but unlike the FIFO they are no
    // reason to refuse.
    for (const fs::path& none : {authorityFolder(), fs::path("/dev/null"), authorityFolder() / "missing"}) {
        SCOPED_TRACE(none);
        const X11AuthorityLookup lookup = lookUpX11Cookie(none, kX11FamilyLocal, "box", 0, later());
        EXPECT_FALSE(lookup.cookie);
        EXPECT_EQ(lookup.refusal, "");
    }
    const fs::path file = writeFile("late", otherEntries(4096));
    // The deadline is the present moment, so it has passed by the time the lookup checks it. The
    // file itself is regular and readable, which leaves time as the only cause.
    EXPECT_TRUE(lookUpX11Cookie(file, kX11FamilyLocal, "box", 0, std::chrono::steady_clock::now()).late);
}

}  // namespace
}  // namespace vantrel
