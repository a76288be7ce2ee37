// The optional style sheet beside the program: none is the normal case and
// no error; one that is there is read as it is; one that cannot be read is.
#include "viewer/app/StyleSheet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "viewer/log/Logger.h"

namespace lumikon {
namespace {

// Gives the whole log as one string, or an empty one if the file cannot be opened, in which case a
// row that expects an error line fails.
std::string readLog(const QString& path) {
    std::ifstream in(path.toStdString());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(StyleSheetTest, AMissingSheetIsNoErrorAPresentOneIsReadAnUnreadableOneIsReported) {
    enum class Sheet { none, file, folder };
    struct SheetRow {
        const char* name;
        Sheet sheet;
        QString loaded;
        const char* logged;  // null: no error line
    };
    const SheetRow rows[] = {
        {.name = "none shipped", .sheet = Sheet::none, .loaded = {}, .logged = nullptr},
        {.name = "a site's own", .sheet = Sheet::file, .loaded = QStringLiteral("QToolBar { spacing: 3px; }"),
         .logged = nullptr},
        {.name = "a folder in its place", .sheet = Sheet::folder, .loaded = {}, .logged = "ERROR: Unable to load "},
    };
    for (const SheetRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new folder for each row, so neither a sheet nor log lines from the row before can
        // affect the next.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString sheet = folder.filePath(QStringLiteral("Style.qss"));
        // The block also closes the file: QFile flushes its buffer when destroyed, so the text is
        // on disk before the sheet is loaded.
        if (row.sheet == Sheet::file) {
            QFile file(sheet);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.loaded.toLatin1());
        }
        // A directory exists under the sheet's name but cannot be read as a file. Unlike removed
        // permissions, this fails for root too.
        if (row.sheet == Sheet::folder) {
            ASSERT_TRUE(QDir().mkdir(sheet));
        }
        const QString log = folder.filePath(QStringLiteral("viewer.log"));
        ASSERT_EQ(CLogger::instance().open(log.toStdString(), 1 << 20), 0);
        EXPECT_EQ(loadStyleSheet(folder.path()), row.loaded);
        // Closed before reading back, so the row's lines are complete and the next row can open
        // its own log.
        CLogger::instance().close();
        const std::string text = readLog(log);
        if (row.logged == nullptr) {
            EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
        } else {
            // Looks for the prefix, the full path and a colon, as in "ERROR: Unable to load
            // /tmp/x/Style.qss: ". The reason after the colon is left open.
            EXPECT_NE(text.find(row.logged + sheet.toStdString() + ": "), std::string::npos) << text;
        }
    }
}

}  // namespace
}  // namespace lumikon
