/*
 * Checks the registry text parser on a string in memory, then opens and queries keys through a
 * file named by VANTREL_REGISTRY_FILE. The second test depends on its order: it points that
 * variable at a real file, then at a missing one, and unsets it last so that later tests do not
 * inherit it.
 */
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace platform {
namespace {

TEST(Registry, ParsesRegExportText) {
    auto keys = parseRegistryText(
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvex\\Vantrel 9.0]\r\n"
        "\"InstallationPath\"=\"C:\\\\Program Files\\\\Vantrel\\\\\"\r\n"
        "\"Quoted\"=\"say \\\"hi\\\"\"\r\n"
        "\"Broken\"=\"no end\r\n"
        "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
        "\"Ignored\"=\"x\"\r\n");
    // The current-user section adds no key, and the one kept is stored in lower case without its
    // HKEY_LOCAL_MACHINE prefix.
    ASSERT_EQ(keys.size(), 1u);
    const auto& values = keys.at("software\\norvex\\vantrel 9.0");
    EXPECT_EQ(values.at("installationpath"), "C:\\Program Files\\Vantrel\\");
    EXPECT_EQ(values.at("quoted"), "say \"hi\"");
    EXPECT_EQ(values.count("broken"), 0u);
}

TEST(Registry, OpensKeysAndQueriesValuesLikeTheWindowsCalls) {
    std::string file = testing::TempDir() + "/registry-test.reg";
    std::ofstream(file) << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n\"Name\"=\"value\"\n";
    setenv("VANTREL_REGISTRY_FILE", file.c_str(), 1);

    EXPECT_FALSE(RegistryKey::openLocalMachine("SOFTWARE\\Missing"));
    EXPECT_EQ(lastSystemError(), kErrorFileNotFound);

    auto key = RegistryKey::openLocalMachine("software\\test");
    ASSERT_TRUE(key);
    char small[3];
    std::size_t size = sizeof small;
    EXPECT_EQ(key->queryValue("Name", small, size), kErrorMoreData);
    // "value" takes 5 characters plus the zero, so 6 replaces the 3 passed in, and size must be
    // set anew before the next query.
    EXPECT_EQ(size, 6u) << "the size with the terminating zero";
    char buffer[16];
    size = sizeof buffer;
    EXPECT_EQ(key->queryValue("NAME", buffer, size), kErrorSuccess);
    EXPECT_STREQ(buffer, "value");
    EXPECT_EQ(key->queryValue("Other", buffer, size), kErrorFileNotFound);

    // The key that opened above now fails, so the variable is read again at this open.
    setenv("VANTREL_REGISTRY_FILE", "/no/such/registry.reg", 1);
    EXPECT_FALSE(RegistryKey::openLocalMachine("SOFTWARE\\Test"));
    unsetenv("VANTREL_REGISTRY_FILE");
}

}  // namespace
}  // namespace platform
