// The test portal (tools/portalsim) for one test program: started once, on
// HTTPS listeners of loopback, with a test CA of its own; its record file
// shows every request it received.
#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace lumikon::test {

class PortalSimulator {
public:
    PortalSimulator() {
        record_ = dir_.filePath(QStringLiteral("requests.jsonl"));
        process_.setProgram(QStringLiteral(VANTREL_TEST_PYTHON));
        process_.setArguments({QStringLiteral(VANTREL_SOURCE_DIR "/tools/portalsim/portalsim.py"),
                               QStringLiteral("--workdir"), dir_.path(), QStringLiteral("--record"), record_});
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        // It makes its certificates first: on a busy machine that takes a while.
        QDeadlineTimer deadline(120000);
        while (!process_.canReadLine() && !deadline.hasExpired() &&
               process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
        }
        const QJsonObject ports = QJsonDocument::fromJson(process_.readLine()).object();
        trusted_ = ports.value(QLatin1String("trusted")).toInt();
        other_ = ports.value(QLatin1String("other")).toInt();
        selfSigned_ = ports.value(QLatin1String("selfsigned")).toInt();
        plain_ = ports.value(QLatin1String("plain")).toInt();
        ca_ = ports.value(QLatin1String("ca")).toString();
    }
    ~PortalSimulator() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
    PortalSimulator(const PortalSimulator&) = delete;
    PortalSimulator& operator=(const PortalSimulator&) = delete;

    bool running() const { return trusted_ != 0; }
    QString caFile() const { return ca_; }
    // The CA-signed listener under the name its certificate carries.
    QString trusted() const { return QStringLiteral("https://localhost:%1").arg(trusted_); }
    // The same certificate on another port: another origin.
    QString other() const { return QStringLiteral("https://localhost:%1").arg(other_); }
    QString selfSigned() const { return QStringLiteral("https://localhost:%1").arg(selfSigned_); }
    // The plain HTTP listener under a loopback name.
    QString plainLoopback() const { return QStringLiteral("http://127.0.0.1:%1").arg(plain_); }
    // The same listener under an address that is not a loopback one, though
    // it reaches this machine.
    QString plainAnyAddress() const { return QStringLiteral("http://0.0.0.0:%1").arg(plain_); }
    // The CA-signed listener under a name its certificate does not carry.
    QString mismatched() const { return QStringLiteral("https://127.0.0.1:%1").arg(trusted_); }

    // The requests whose path is `path`, oldest first.
    QList<QJsonObject> requests(const QString& path) const {
        QList<QJsonObject> found;
        QFile file(record_);
        if (!file.open(QIODevice::ReadOnly)) return found;
        while (!file.atEnd()) {
            const QJsonObject entry = QJsonDocument::fromJson(file.readLine()).object();
            if (entry.value(QLatin1String("path")).toString() == path) found.append(entry);
        }
        return found;
    }

private:
    QTemporaryDir dir_;
    QString record_;
    QProcess process_;
    int trusted_ = 0;
    int other_ = 0;
    int selfSigned_ = 0;
    int plain_ = 0;
    QString ca_;
};

}  // namespace lumikon::test
