#pragma once
// Asks the installed tools (ffprobe, soxi) what they make of a WAV file, so tests can check
// our files against readers we did not write.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <optional>

namespace testprobe {

struct ProbeResult {
    std::int64_t samples = -1; // frames as ffprobe counts them
    int sampleRate = 0;
    int channels = 0;
    QString artist, title, album, genre;
};

inline std::optional<QByteArray> RunTool(const QString &tool, const QStringList &args) {
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty()) return std::nullopt;
    QProcess p;
    p.start(exe, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return std::nullopt;
    return p.readAllStandardOutput();
}

inline std::optional<ProbeResult> Ffprobe(const QString &file) {
    const auto out =
        RunTool(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                 QStringLiteral("-show_format"), QStringLiteral("-of"), QStringLiteral("json"), file});
    if (!out) return std::nullopt;
    const QJsonObject root = QJsonDocument::fromJson(*out).object();
    const QJsonObject stream = root.value(QStringLiteral("streams")).toArray().at(0).toObject();
    const QJsonObject tags =
        root.value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject();
    ProbeResult r;
    r.sampleRate = stream.value(QStringLiteral("sample_rate")).toString().toInt();
    r.channels = stream.value(QStringLiteral("channels")).toInt();
    // duration_ts counts frames in the stream's 1/sample_rate time base.
    r.samples = stream.value(QStringLiteral("duration_ts")).toVariant().toLongLong();
    r.artist = tags.value(QStringLiteral("artist")).toString();
    r.title = tags.value(QStringLiteral("title")).toString();
    // ffprobe names the album tag by its chunk id.
    r.album = tags.value(QStringLiteral("IALB")).toString();
    r.genre = tags.value(QStringLiteral("genre")).toString();
    return r;
}

// Frames as soxi counts them, or -1.
inline std::int64_t SoxiSamples(const QString &file) {
    const auto out = RunTool(QStringLiteral("soxi"), {QStringLiteral("-s"), file});
    if (!out) return -1;
    bool ok = false;
    const std::int64_t n = QString::fromLatin1(*out).trimmed().toLongLong(&ok);
    return ok ? n : -1;
}

} // namespace testprobe
