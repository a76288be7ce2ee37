// The one-time password's file: readable by its owner only, holding exactly
// the password, gone with the object.
#include "redirection/PasswordFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

TEST(PasswordFileTest, OwnerOnlyAndRemovedAfterUse)
{
    fs::path file;
    fs::path folder;
    {
        const PasswordFile password(platform::Secret("otp-Zk4"));
        file = password.path();
        ASSERT_FALSE(file.empty());
        folder = file.parent_path();
        EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
        std::ifstream in(file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "otp-Zk4");
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace vantrel
