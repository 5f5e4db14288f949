#include "recorder/engine/encoders_present.h"

#include "platform/shell/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace engine {

namespace {

constexpr int ProbeTimeoutMs = 5000;

QStringList pathFolders(const QString &pathVariable) {
    return pathVariable.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

} // namespace

QString FindProgram(const QString &name, const QStringList &folders, const QString &pathVariable) {
    for (const QString &folder : folders + pathFolders(pathVariable)) {
        if (folder.isEmpty()) continue;
        const QFileInfo f(QDir(folder).filePath(name));
        if (f.isFile() && f.isExecutable()) return f.absoluteFilePath();
    }
    return {};
}

bool HasWmaEncoder(const QString &ffmpegPath) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(ffmpegPath, {QStringLiteral("-hide_banner"), QStringLiteral("-encoders")});
    if (!p.waitForStarted(ProbeTimeoutMs) || !p.waitForFinished(ProbeTimeoutMs)) {
        p.kill();
        p.waitForFinished(ProbeTimeoutMs);
        return false;
    }
    // Lines such as " A..... wmav2                WMA (Windows Media Audio 2)".
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && fields[0].startsWith('A') && fields[1].startsWith("wmav")) return true;
    }
    return false;
}

EncodersPresent FindEncoders(const QString &programFolder, const QString &encoderFolder,
                             const QString &pathVariable) {
    const QStringList folders{programFolder, encoderFolder};
    EncodersPresent e;
    e.ssrc = FindProgram(QStringLiteral("sox"), folders, pathVariable);
    e.lame = FindProgram(QStringLiteral("lame"), folders, pathVariable);
    e.oggenc = FindProgram(QStringLiteral("oggenc"), folders, pathVariable);
    const QString ffmpeg = FindProgram(QStringLiteral("ffmpeg"), folders, pathVariable);
    if (!ffmpeg.isEmpty() && HasWmaEncoder(ffmpeg)) e.wma = ffmpeg;
    return e;
}

EncodersPresent FindEncoders() {
    return FindEncoders(shell::ProgramFolder(), EncoderFolder(), qEnvironmentVariable("PATH"));
}

bool EncoderJobRunning(const QList<proc::JobId> &jobs) {
    for (proc::JobId id : jobs)
        if (id != 0 && proc::Status(id).state == proc::JobState::Running) return true;
    return false;
}

} // namespace engine
