#pragma once
// Starts tests/support/http_test_server.py on 127.0.0.1 for one test and stops it by its pid.
// Start() returns false with a reason when python3 (or openssl for https) is missing; the
// test then skips. A server that does not listen in time fails the test (part_not_started.h).
#include "tests/support/part_not_started.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>

namespace testsupport {

class HttpTestServer {
public:
    ~HttpTestServer() { Stop(); }

    // routes: path -> answer, as the script describes. tls: serve https with a certificate for
    // 127.0.0.1 made now; its PEM file is CaFile().
    bool Start(const QJsonObject &routes, bool tls = false) {
        if (!dir_.isValid()) return Fail(QStringLiteral("no temporary folder"));
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty()) return Fail(QStringLiteral("python3 not found"));
        QFile f(dir_.filePath(QStringLiteral("routes.json")));
        if (!f.open(QIODevice::WriteOnly)) return Fail(QStringLiteral("cannot write the routes"));
        f.write(QJsonDocument(routes).toJson());
        f.close();
        QStringList args{QStringLiteral(SONVALE_SOURCE_DIR "/tests/support/http_test_server.py"),
                         f.fileName(), QStringLiteral("--log"), LogFile()};
        if (tls) {
            if (!MakeCertificate()) return false;
            args << QStringLiteral("--cert") << CaFile() << QStringLiteral("--key")
                 << dir_.filePath(QStringLiteral("key.pem"));
        }
        process_.setProgram(python);
        process_.setArguments(args);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        const QDeadlineTimer deadline(kPartStartMs);
        if (!process_.waitForStarted(int(deadline.remainingTime())))
            return NotStarted(QStringLiteral("python3 did not start"));
        pid_ = process_.processId();
        while (!process_.canReadLine())
            if (process_.state() != QProcess::Running || deadline.hasExpired() ||
                !process_.waitForReadyRead(int(deadline.remainingTime())))
                return NotStarted(QStringLiteral("the server did not listen"));
        const QByteArray line = process_.readLine().trimmed();
        if (!line.startsWith("PORT ")) return NotStarted(QStringLiteral("unexpected server output"));
        port_ = line.mid(5).toInt();
        scheme_ = tls ? QStringLiteral("https") : QStringLiteral("http");
        return port_ > 0;
    }

    void Stop() {
        if (pid_ > 0) {
            ::kill(pid_t(pid_), SIGTERM);
            process_.waitForFinished(5000);
            pid_ = 0;
        }
    }

    QUrl Url(const QString &path) const {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme_).arg(port_).arg(path));
    }
    int Port() const { return port_; }
    QString Error() const { return error_; }
    QString CaFile() const { return dir_.filePath(QStringLiteral("cert.pem")); }
    QString LogFile() const { return dir_.filePath(QStringLiteral("requests.log")); }
    QString Folder() const { return dir_.path(); }
    // Every request so far, one JSON object a line.
    QByteArray Requests() const {
        QFile f(LogFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    bool Fail(const QString &why) {
        error_ = why;
        Stop();
        return false;
    }
    bool NotStarted(const QString &why) {
        PartNotStarted(QStringLiteral("the test HTTP server did not start: ") + why);
        return Fail(why);
    }

    bool MakeCertificate() {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty()) return Fail(QStringLiteral("openssl not found"));
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                          QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                          QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                          QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                          QStringLiteral("-keyout"), dir_.filePath(QStringLiteral("key.pem")),
                          QStringLiteral("-out"), CaFile()});
        if (!p.waitForFinished(kPartStartMs) || p.exitCode() != 0)
            return NotStarted(QStringLiteral("openssl could not make a certificate: ") +
                              QString::fromLocal8Bit(p.readAll()).right(400));
        return true;
    }

    QTemporaryDir dir_;
    QProcess process_;
    qint64 pid_ = 0;
    int port_ = 0;
    QString scheme_ = QStringLiteral("http");
    QString error_;
};

} // namespace testsupport
