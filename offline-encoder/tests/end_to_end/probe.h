#pragma once
// What ffprobe reads from an encoded song: its length and its tags (names lower-cased).
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

namespace dovtest {

struct Song {
    double seconds = -1;
    QMap<QString, QString> tags;
};

inline bool HaveProgram(const char *name) {
    return !QStandardPaths::findExecutable(QLatin1String(name)).isEmpty();
}

inline Song Probe(const QString &file) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_format"),
             QStringLiteral("-of"), QStringLiteral("json"), file});
    Song s;
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return s;
    const QJsonObject format = QJsonDocument::fromJson(p.readAllStandardOutput())
                                   .object()
                                   .value(QStringLiteral("format"))
                                   .toObject();
    s.seconds = format.value(QStringLiteral("duration")).toString().toDouble();
    const QJsonObject tags = format.value(QStringLiteral("tags")).toObject();
    for (auto it = tags.begin(); it != tags.end(); ++it)
        if (it.key().compare(QLatin1String("encoder"), Qt::CaseInsensitive) != 0)
            s.tags[it.key().toLower()] = it.value().toString();
    return s;
}

} // namespace dovtest
