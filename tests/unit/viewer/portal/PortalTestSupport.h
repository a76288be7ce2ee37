// What the portal tests share: an application object, a launch argument made
// from a JSON text, and the viewer log captured into a file of the test's
// own so that a test can read what was logged (and what never was).
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdlib>

#include "viewer/log/Logger.h"

namespace lumikon::test {

inline void ensurePortalApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "lumikon_portal_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
}

inline QString launchArgument(const QByteArray& json) {
    return QStringLiteral("vokt://launch?base64JSON=") + QString::fromLatin1(json.toBase64());
}

class CapturedLog {
public:
    CapturedLog() {
        path_ = dir_.filePath(QStringLiteral("portal.log"));
        CLogger::instance().open(path_.toStdString(), 10'485'760);
    }
    ~CapturedLog() { CLogger::instance().close(); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    QString text() const {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll());
    }

private:
    QTemporaryDir dir_;
    QString path_;
};

}  // namespace lumikon::test
