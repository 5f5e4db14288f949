#include "offline-encoder/encode_files.h"

#include "framework/app_globals.h"
#include "framework/hardcore_tools.h"
#include "framework/localizer.h"
#include "framework/log.h"
#include "offline-encoder/job_file.h"
#include "platform/riff/info_tags.h"
#include "platform/shell/temp_folder.h"
#include "recorder/encoding/encoder_path.h"
#include "recorder/encoding/job_input.h"
#include "recorder/encoding/job_script.h"
#include "recorder/encoding/song_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dov {
namespace {

const QStringList kTagIds = {QStringLiteral("IGNR"), QStringLiteral("IART"), QStringLiteral("IALB"),
                             QStringLiteral("INAM")};
const QString kSeparator = QStringLiteral(" - ");

QString FileNameOf(const QString &entry) {
    return entry.mid(entry.lastIndexOf(QLatin1Char('/')) + 1);
}

// Why a path that is there but no regular file is not encoded (reading a FIFO would wait for
// a writer for ever, a device could give anything); "" for a regular file or a missing one.
QString NotAFile(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return fw::LogText(QStringLiteral("wavfolder"), QStringLiteral("not encoded: it is a folder"));
    if (S_ISFIFO(st.st_mode)) return fw::LogText(QStringLiteral("wavfifo"), QStringLiteral("not encoded: it is a FIFO"));
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return fw::LogText(QStringLiteral("wavdevice"), QStringLiteral("not encoded: it is a device"));
    if (S_ISSOCK(st.st_mode)) return fw::LogText(QStringLiteral("wavsocket"), QStringLiteral("not encoded: it is a socket"));
    return fw::LogText(QStringLiteral("wavnotregular"), QStringLiteral("not encoded: it is no regular file"));
}

QString Kept(const QString &entry) {
    return fw::LogText(QStringLiteral("encoderkept"), QStringLiteral("kept %1"), {entry});
}

// Makes the encoders' log for the user alone before the job appends to it.
void MakePrivateLog(const QString &path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

QString EndDetail(const proc::JobStatus &st, int songExit) {
    if (songExit < 0)
        return st.state == proc::JobState::Crashed
                   ? fw::LogText(QStringLiteral("jobsignal"), QStringLiteral("job ended by signal %1"), {st.exitCode})
                   : fw::LogText(QStringLiteral("jobended"), QStringLiteral("job ended before this song"));
    if (songExit == encoding::kNoOutputExit)
        return fw::LogText(QStringLiteral("encodernooutput"), QStringLiteral("exit code %1, no output file"),
                           {songExit});
    if (songExit == encoding::kShortOutputExit)
        return fw::LogText(QStringLiteral("encodershortwav"),
                           QStringLiteral("exit code %1, the encoded file is not as long as the WAV"), {songExit});
    return fw::LogText(QStringLiteral("encoderexit"), QStringLiteral("exit code %1"), {songExit});
}

} // namespace

QString FillTemplate(const QString &templ, const encoding::SongFields &tags) {
    return encoding::FillTemplate(templ, tags);
}

OfflineEncoder::OfflineEncoder(EncoderSettings &settings, QString programFolder, QString productName)
    : settings_(settings), programFolder_(std::move(programFolder)), productName_(std::move(productName)) {}

OfflineEncoder::~OfflineEncoder() = default;

bool OfflineEncoder::Fail(int code, const QString &text) {
    if (showError) showError(908, {fw::app().Paths[fw::TempPath], code, text});
    return false;
}

bool OfflineEncoder::EncodeFiles() {
    LoadEncoderSettings(settings_, programFolder_, productName_);
    const EncoderSettings &s = settings_;
    const auto &paths = fw::app().Paths;
    const int format = s.Encoder;
    const std::optional<QString> quality = encoding::QualityText(s.templates, format, s.quality);
    if (!quality)
        return Fail(encoding::kSubscriptOutOfRange, encoding::JobErrorText(encoding::kSubscriptOutOfRange));
    const QString encodeLog = paths[fw::LogFilePath] + QStringLiteral("/encode.log");
    const QString ext = encoding::OutputExtension(s.templates.EncodeCommands[format]);

    shell::MakePrivateFolder(paths[fw::LogFilePath]); // the job appends to encode.log there
    MakePrivateLog(encodeLog);
    StartedJob job;
    job.logWord = encoding::LogWord(format);
    encoding::NamePlan plan = destinations_; // kept only when the job starts
    // A song as read from its WAV, waiting for its name in the music folder.
    struct Prepared {
        JobSong song;
        encoding::SongFields tags;
        QString name, destFolder, sourceFolder;
    };
    QList<Prepared> prepared;
    for (const QString &entry : FileList) {
        if (entry.size() < 4 || entry.right(4).compare(QLatin1String(".wav"), Qt::CaseInsensitive) != 0)
            continue;
        if (const QString what = NotAFile(entry); !what.isEmpty()) {
            fw::WriteLog({QStringLiteral("ERROR"), job.logWord, FileNameOf(entry).chopped(4), what, entry});
            continue;
        }
        // A file named on the command line that is not there is said so, not handed to the job.
        if (!QFileInfo(entry).isFile()) {
            QString why = fw::FormatMsg(QStringLiteral("wavmissing"), {entry});
            if (why.isEmpty()) why = QStringLiteral("%1 does not exist").arg(entry);
            fw::WriteLog({QStringLiteral("ERROR"), job.logWord, FileNameOf(entry).chopped(4), why});
            continue;
        }
        CurrentTags = {};
        QStringList tags;
        const bool read = riff::ReadWavInfoTags(entry, kTagIds, tags);
        encoding::SongFields &t = CurrentTags;
        t = {tags.value(0), tags.value(1), tags.value(2), tags.value(3)};
        const QString ownName = FileNameOf(entry).chopped(4);
        if (!read || t.Artist.isEmpty() || t.Title.isEmpty()) {
            const qsizetype at = ownName.indexOf(kSeparator);
            if (at >= 0) {
                t.Artist = ownName.left(at);
                t.Title = ownName.mid(at + kSeparator.size());
            }
        }
        t = encoding::CleanSongFields(t);
        encoding::CutLongTags(t, entry);

        Prepared p;
        p.song.entry = entry;
        p.song.name = ownName;
        p.song.tempBase = entry.chopped(4);
        p.sourceFolder = entry.left(entry.lastIndexOf(QLatin1Char('/')) + 1);
        // As the recorder names: from the tags when there is a title, else from the file's name.
        if (!t.Title.isEmpty()) p.name = encoding::SongName(s.MusicFileTemplate, t);
        if (p.name.isEmpty()) p.name = encoding::OwnFileName(ownName);
        QString sub;
        if (!t.Station.isEmpty() && s.UseMusicSubfolder) {
            sub = encoding::SongSubfolder(s.MusicFolderTemplate, t);
            if (!sub.isEmpty()) sub.prepend(QLatin1Char('/'));
        }
        p.destFolder = paths[fw::MusicPath] + sub;
        QDir().mkpath(p.destFolder); // a failure shows when the encoder cannot write there
        p.tags = t;
        prepared.append(p);
    }
    // Songs of one name get " (2)", " (3)", ... by their WAVs' names, not by the list's order:
    // the same WAVs give the same names however they were chosen or dropped.
    QList<Prepared *> byWav;
    for (Prepared &p : prepared) byWav.append(&p);
    std::stable_sort(byWav.begin(), byWav.end(), [](const Prepared *a, const Prepared *b) {
        if (const int c = QString::compare(a->song.name, b->song.name); c != 0) return c < 0;
        return a->song.entry < b->song.entry;
    });
    for (Prepared *p : byWav) {
        p->song.destBase = p->destFolder + QLatin1Char('/') + plan.Reserve(p->destFolder, p->name, ext);
        if (!ext.isEmpty()) p->song.output = p->song.destBase + ext;
    }
    QStringList values;
    for (const Prepared &p : prepared) {
        const JobSong &song = p.song;
        const encoding::SongFields &t = p.tags;
        fw::WriteLog({job.logWord, song.name});
        const encoding::SongValues v{
            song.tempBase,  song.destBase, t.Artist,
            t.Title,        *quality,      t.Station,
            encodeLog,      t.Album,       QTime::currentTime().toString(QStringLiteral("hhmmss")),
            p.sourceFolder, song.output,   encoding::PrepareWav(song.entry),
            song.entry};
        values += v.Parameters();
        job.songs.append(song);
    }

    const QString script = BatchScript(
        encoding::SongScript(s.templates, format, *quality, s.Normalize, !ext.isEmpty(), s.DelTemp));
    const QString folder = fw::ExpandPlaceholders(QStringLiteral("%Temp%"));
    const QString stem = productName_ + QTime::currentTime().toString(QStringLiteral("hhmmss"));
    const CreatedFile jobFile = CreateExclusive(folder, stem, QStringLiteral(".sh"), script.toUtf8());
    if (jobFile.path.isEmpty()) return Fail(jobFile.error, jobFile.errorText);
    const CreatedFile results = CreateExclusive(folder, stem, QStringLiteral(".results"), {});
    if (results.path.isEmpty()) {
        QFile::remove(jobFile.path);
        return Fail(results.error, results.errorText);
    }
    job.jobFile = jobFile.path;
    job.resultsFile = results.path;
    fw::WriteLog({QStringLiteral("EXEC"), job.jobFile});

    proc::StartOptions opt;
    opt.workingFolder = programFolder_;
    opt.stdoutFile = job.resultsFile;
    opt.searchPath = encoding::JobSearchPath(); // the encoders in the recorder's order
    int code = 0;
    job.job = proc::Start(QStringLiteral("/bin/sh"), QStringList{job.jobFile} + values, opt, &code);
    if (!job.job) {
        QFile::remove(job.jobFile);
        QFile::remove(job.resultsFile);
        fw::WriteLog(
            {QStringLiteral("ERROR"), QStringLiteral("EXEC"), job.jobFile, fw::GetShellErrorText(code)});
        return Fail(code, fw::GetShellErrorText(code));
    }
    destinations_ = plan;
    jobs_.append(job);
    proc::WhenFinished(job.job, &alive_, [this, job](const proc::JobStatus &st) { Finished(job, st); });
    FileList.clear();
    return true;
}

void OfflineEncoder::Finished(const StartedJob &job, const proc::JobStatus &st) {
    QStringList exits;
    if (const std::shared_ptr<QFile> kept = openResults_.take(job.job)) {
        kept->seek(0);
        exits = QString::fromUtf8(kept->readAll()).split(QLatin1Char('\n'));
    } else {
        QFile results(job.resultsFile);
        if (results.open(QIODevice::ReadOnly))
            exits = QString::fromUtf8(results.readAll()).split(QLatin1Char('\n'));
    }
    for (qsizetype i = 0; i < job.songs.size(); ++i) {
        bool ok = false;
        const int songExit = i < exits.size() ? exits[i].toInt(&ok) : -1;
        if (ok && songExit == 0) continue;
        const JobSong &song = job.songs[i];
        if (loggedLeft_.contains(song.entry)) continue;
        fw::WriteLog({QStringLiteral("ERROR"), job.logWord, song.name, EndDetail(st, ok ? songExit : -1),
                      Kept(song.entry)});
    }
    // A later job may have been given a name this job's files had before it deleted them.
    bool reused = false;
    for (const StartedJob &j : jobs_)
        if (j.job != job.job && (j.jobFile == job.jobFile || j.resultsFile == job.resultsFile)) reused = true;
    if (!reused) {
        QFile::remove(job.jobFile);
        QFile::remove(job.resultsFile);
    }
    for (const JobSong &song : job.songs)
        destinations_.Release(song.output.isEmpty() ? song.destBase : song.output);
    if (jobEnded) jobEnded(job, st);
}

bool OfflineEncoder::Busy() const {
    for (const StartedJob &j : jobs_)
        if (proc::Status(j.job).state == proc::JobState::Running) return true;
    return false;
}

void OfflineEncoder::LogSongsLeft() {
    const QString encodeLog = fw::app().Paths[fw::LogFilePath] + QStringLiteral("/encode.log");
    for (const StartedJob &j : jobs_) {
        if (proc::Status(j.job).state != proc::JobState::Running) continue;
        QFile results(j.resultsFile);
        // One line for each song done; the next is being encoded and will be finished.
        const qsizetype done = results.open(QIODevice::ReadOnly) ? results.readAll().count('\n') : 0;
        for (qsizetype i = done + 1; i < j.songs.size(); ++i) {
            const JobSong &song = j.songs[i];
            QString why = fw::FormatMsg(QStringLiteral("wavleft"));
            if (why.isEmpty()) why = QStringLiteral("not encoded: the window was closed");
            fw::WriteLog({QStringLiteral("ERROR"), j.logWord, song.name, why, Kept(song.entry)});
            loggedLeft_.insert(song.entry);
            QFile log(encodeLog);
            if (log.open(QIODevice::WriteOnly | QIODevice::Append))
                log.write(QStringLiteral("Sonvale Encoder: kept %1 (%2)\n").arg(song.entry, why).toUtf8());
        }
    }
}

void OfflineEncoder::DeleteOwnFiles() {
    for (const StartedJob &j : jobs_) {
        // A running job still reports its songs into the deleted file: it is read at its end.
        if (proc::Status(j.job).state == proc::JobState::Running && !openResults_.contains(j.job)) {
            auto kept = std::make_shared<QFile>(j.resultsFile);
            if (kept->open(QIODevice::ReadOnly)) openResults_.insert(j.job, kept);
        }
        QFile::remove(j.jobFile);
        QFile::remove(j.resultsFile);
    }
}

} // namespace dov
