#include "recorder/engine/encoders_present.h"

#include "platform/shell/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <sys/resource.h>

namespace engine {

namespace {

constexpr int ProbeTimeoutMs = 5000;
constexpr int kBackgroundNice = 19;

QStringList pathFolders(const QString &pathVariable) {
    return pathVariable.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

std::unique_ptr<QProcess> StartWmaProbe(const QString &ffmpegPath, bool background) {
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::MergedChannels);
    if (background) p->setChildProcessModifier([] { setpriority(PRIO_PROCESS, 0, kBackgroundNice); });
    p->start(ffmpegPath, {QStringLiteral("-hide_banner"), QStringLiteral("-encoders")});
    return p;
}

// Whether the ffmpeg asked lists a WMA audio encoder (its output is read, never a shell).
bool FinishWmaProbe(QProcess &p) {
    // Events handled since the start may have seen it end already.
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(ProbeTimeoutMs)) {
        p.kill();
        p.waitForFinished(ProbeTimeoutMs);
        return false;
    }
    if (p.error() == QProcess::FailedToStart) return false;
    // Lines such as " A..... wmav2                WMA (Windows Media Audio 2)".
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && fields[0].startsWith('A') && fields[1].startsWith("wmav")) return true;
    }
    return false;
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

EncoderSearch::EncoderSearch(const QString &programFolder, const QString &encoderFolder,
                             const QString &pathVariable, bool background) {
    const QStringList folders{programFolder, encoderFolder};
    found_.ssrc = FindProgram(QStringLiteral("sox"), folders, pathVariable);
    found_.lame = FindProgram(QStringLiteral("lame"), folders, pathVariable);
    found_.oggenc = FindProgram(QStringLiteral("oggenc"), folders, pathVariable);
    ffmpeg_ = FindProgram(QStringLiteral("ffmpeg"), folders, pathVariable);
    if (!ffmpeg_.isEmpty()) probe_ = StartWmaProbe(ffmpeg_, background);
}

EncoderSearch::~EncoderSearch() {
    if (probe_ && probe_->state() != QProcess::NotRunning) {
        probe_->kill();
        probe_->waitForFinished(ProbeTimeoutMs);
    }
}

const EncodersPresent &EncoderSearch::Result() {
    if (probe_) {
        if (FinishWmaProbe(*probe_)) found_.wma = ffmpeg_;
        probe_.reset();
    }
    return found_;
}

bool EncoderSearch::Done() const {
    return !probe_ || probe_->state() == QProcess::NotRunning;
}

void EncoderSearch::WhenDone(QObject *context, std::function<void()> done) {
    if (Done()) {
        done();
        return;
    }
    // Either signal may come first (a crash gives both); the answer is given once, after the
    // signal has returned, since asking for it ends the probe's process object.
    auto once = std::make_shared<std::function<void()>>(std::move(done));
    const auto fire = [once, context] {
        if (!*once) return;
        QMetaObject::invokeMethod(context, std::move(*once), Qt::QueuedConnection);
        *once = nullptr;
    };
    QObject::connect(probe_.get(), &QProcess::finished, context, fire);
    QObject::connect(probe_.get(), &QProcess::errorOccurred, context, fire);
}

void EncoderSearch::InBackground() {
    if (Done()) return;
    const qint64 pid = probe_->processId();
    if (pid > 0) setpriority(PRIO_PROCESS, id_t(pid), kBackgroundNice);
}

EncodersPresent FindEncoders(const QString &programFolder, const QString &encoderFolder,
                             const QString &pathVariable) {
    return EncoderSearch(programFolder, encoderFolder, pathVariable).Result();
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
