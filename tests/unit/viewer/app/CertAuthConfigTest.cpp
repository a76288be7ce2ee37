/*
 * Checks how certificate template names are read from a JSON file, and that a lookup without a
 * store finds nothing. Each test writes its contents through the fixture into a temporary
 * directory, which is removed with the fixture, and passes the path to the function under test.
 */
#include "viewer/app/CertAuthConfig.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace lumikon {
namespace {

class CertAuthConfigTest : public ::testing::Test {
protected:
    QString write(const QByteArray& content) {
        // The counter gives each call a new file, so several contents can be written in one test.
        const QString path = dir.filePath(QStringLiteral("CertAuthConfig%1.json").arg(++files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir dir;
    int files = 0;
};

TEST_F(CertAuthConfigTest, EveryNonEmptyTextOfTheTemplateObjectIsATemplate) {
    const QString path = write(R"({"Other": 1, "ADCSConsoleTemplateNames":
        {"Admin": "DashAdmin", "Custom": "Kvm", "Empty": "", "Number": 7, "Readonly": "DashRO"}})");
    // The empty text and the number are skipped without spoiling the rest, and "Other" is ignored.
    const std::optional<QStringList> names = readTemplateNames(path);
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (QStringList{"DashAdmin", "Kvm", "DashRO"}));
}

TEST_F(CertAuthConfigTest, UnusableFilesGiveNoTemplates) {
    // An object that yields no usable name counts as a failure, just like broken JSON or a wrong
    // type.
    const QByteArray contents[] = {
        "not json",
        R"(["ADCSConsoleTemplateNames"])",
        R"({"ADCSConsoleTemplateNames": {}})",
        R"({"ADCSConsoleTemplateNames": "DashAdmin"})",
        R"({"ADCSConsoleTemplateNames": {"Admin": 1, "Standard": ""}})",
    };
    for (const QByteArray& content : contents) EXPECT_FALSE(readTemplateNames(write(content))) << content.data();
    EXPECT_FALSE(readTemplateNames(dir.filePath(QStringLiteral("absent.json"))));
}

TEST_F(CertAuthConfigTest, WithoutAStoreNothingIsFound) {
    const QString path = write(R"({"ADCSConsoleTemplateNames": {"Admin": "DashAdmin"}})");
    EXPECT_FALSE(loadCertAuthConfig(QStringLiteral("DashAdmin"), path).found);
    EXPECT_FALSE(loadCertAuthConfig(QString(), path).found);
    EXPECT_FALSE(loadCertAuthConfig(QString(), QString()).found);
}

}  // namespace
}  // namespace lumikon
