#include "recorder/engine/transfer.h"

#include "base/like.h"
#include "base/text.h"
#include "framework/app_globals.h"
#include "framework/hardcore_tools.h"
#include "framework/localizer.h"
#include "framework/log.h"
#include "platform/ini/ini.h"
#include "recorder/encoding/destination.h"
#include "recorder/encoding/encoder_path.h"
#include "recorder/encoding/job_input.h"
#include "recorder/encoding/job_script.h"
#include "recorder/encoding/song_name.h"
#include "recorder/engine/watch_lists.h"
#include "recorder/engine/wav_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace engine {
namespace {

encoding::SongFields Fields(const STATIONANDSONGDATA &song) {
    return {song.StationName, song.Artist, song.Album, song.Song};
}

QString EndDetail(const proc::JobStatus &st) {
    const QVariantList code{st.exitCode};
    if (st.state == proc::JobState::Crashed)
        return fw::LogText(QStringLiteral("encodersignal"), QStringLiteral("ended by signal %1"), code);
    if (st.state == proc::JobState::Exited && st.exitCode == encoding::kNoOutputExit)
        return fw::LogText(QStringLiteral("encodernooutput"), QStringLiteral("exit code %1, no output file"),
                           code);
    if (st.state == proc::JobState::Exited && st.exitCode == encoding::kShortOutputExit)
        return fw::LogText(QStringLiteral("encodershort"),
                           QStringLiteral("exit code %1, the encoded file is not as long as the recording"),
                           code);
    return fw::LogText(QStringLiteral("encoderexit"), QStringLiteral("exit code %1"), code);
}

} // namespace

QString FillTemplate(const QString &templ, const STATIONANDSONGDATA &song, const QString &sourceName) {
    return encoding::FillTemplate(templ, Fields(song), &sourceName);
}

proc::JobId RunCommandLine(const QString &commandLine, int /*showWindow: always hidden here*/) {
    QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty()) return 0;
    const QString program = words.takeFirst();
    return proc::Start(program, words);
}

Transfer::Transfer(MediaData &media, RecordingFlags &flags, const PauseSettings &pause, EncodeHost &host)
    : media_(media), flags_(flags), pause_(pause), host_(host) {}

QString Transfer::FillTemplate(const QString &templ) const {
    return engine::FillTemplate(templ, media_.WaitingSongData, media_.SourceName);
}

EncodeResult Transfer::EncodeFile() {
    STATIONANDSONGDATA &song = media_.WaitingSongData;
    // Named and tagged as the offline encoder names and tags the song's WAV.
    encoding::SongFields fields = encoding::CleanSongFields(Fields(song));
    encoding::CutLongTags(fields, song.TempFileName + QStringLiteral(".wav"));
    song.StationName = fields.Station;
    song.Artist = fields.Artist;
    song.Album = fields.Album;
    song.Song = fields.Title;
    EncodeResult r;
    NameSong(r);
    ++SongCounter;
    if (settings.EncodeOffline) {
        r.tag = QStringLiteral("TEMP"); // the WAV waits for the offline encoder
    } else if (!StartJob(r)) {
        host_.ShowError(908,
                        {fw::app().Paths[fw::TempPath], r.launchCode, encoding::JobErrorText(r.launchCode)});
        return r;
    }
    fw::WriteLog(
        {r.tag, media_.ProvidersEnable ? encoding::SongLogText(song.Artist, song.Song) : song.TempFileName});
    if (flags_.QuitWhenDone) host_.UnloadMain();
    return r;
}

void Transfer::NameSong(EncodeResult &r) {
    const STATIONANDSONGDATA &song = media_.WaitingSongData;
    const EncodeSettings &s = settings;
    const QString musicPath = fw::app().Paths[fw::MusicPath];

    // From the media data, else (also when the template fills to nothing) the time stamp.
    bool named = !song.Song.isEmpty() && media_.ProvidersEnable && pause_.EndOfSongDetection != 2;
    if (named) r.name = encoding::SongName(s.MusicFileTemplate[1], Fields(song), &media_.SourceName);
    named = named && !r.name.isEmpty();
    QString sub;
    if (named && !song.StationName.isEmpty() && s.UseMusicSubfolder) {
        sub = encoding::SongSubfolder(s.MusicFolderTemplate, Fields(song), &media_.SourceName);
        if (!sub.isEmpty()) {
            sub.prepend(QLatin1Char('/'));
            QDir().mkpath(musicPath + sub);
        }
    }
    if (!named) r.name = song.TempFileName;

    // Neither the temporary files nor the finished song may replace another song's files.
    QString tempName = r.name;
    if (named)
        tempName = encoding::UniqueName(r.name, [&](const QString &n) {
            return n != song.TempFileName &&
                   (encoding::NameTaken(recordingFolder(), n, QStringLiteral(".wav")) ||
                    encoding::NameTaken(recordingFolder(), n, QStringLiteral(".jpg")));
        });
    r.tempBase = recordingFolder() + QLatin1Char('/') + tempName;
    const QString destFolder = musicPath + sub;
    const QString ext =
        s.EncodeOffline ? QString() : encoding::OutputExtension(templates.EncodeCommands[Format()]);
    const QString destName = s.EncodeOffline ? r.name : destinations_.Reserve(destFolder, r.name, ext);
    r.destBase = destFolder + QLatin1Char('/') + destName;
    if (!ext.isEmpty()) r.output = r.destBase + ext;

    if (named) {
        const QString oldBase = recordingFolder() + QLatin1Char('/') + song.TempFileName;
        if (oldBase != r.tempBase) {
            QFile::rename(oldBase + QStringLiteral(".wav"), r.tempBase + QStringLiteral(".wav"));
            QFile::rename(oldBase + QStringLiteral(".jpg"), r.tempBase + QStringLiteral(".jpg"));
        }
        // The entry matches exactly this name, wildcard characters included.
        if (s.AutoExclude) host_.AddToWatchList(Exclude, vb::EscapeLike(r.name));
    }
}

bool Transfer::StartJob(EncodeResult &r) {
    const STATIONANDSONGDATA &song = media_.WaitingSongData;
    const EncodeSettings &s = settings;
    const int format = Format();
    const QString encodeLog = fw::app().Paths[fw::LogFilePath] + QStringLiteral("/encode.log");

    const std::optional<QString> quality = encoding::QualityText(
        templates, format, {s.MP3Quality, s.OggVorbisQuality, s.WMA44Quality, s.WMA48Quality});
    const QString destination = r.output.isEmpty() ? r.destBase : r.output;
    if (!quality) { // a quality index outside its list
        r.launchCode = encoding::kSubscriptOutOfRange;
        destinations_.Release(destination);
        return false;
    }
    const QString script =
        encoding::SongScript(templates, format, *quality, s.Normalize, !r.output.isEmpty(), s.DelTemp);
    const QString wav = r.tempBase + QStringLiteral(".wav");
    const encoding::SongValues values{r.tempBase,
                                      r.destBase,
                                      song.Artist,
                                      song.Song,
                                      *quality,
                                      song.StationName,
                                      encodeLog,
                                      song.Album,
                                      QString::number(SongCounter),
                                      recordingFolder() + QLatin1Char('/'),
                                      r.output,
                                      encoding::PrepareWav(wav),
                                      wav};
    proc::StartOptions opt;
    opt.stdoutFile = encodeLog; // whatever a template does not redirect itself
    opt.searchPath = encoding::JobSearchPath(); // every encoder the presence check found
    r.job = proc::StartShellScript(script, values.Parameters(), opt, &r.launchCode);
    if (!r.job) {
        destinations_.Release(destination);
        return false;
    }
    r.tag = encoding::LogWord(format);
    Watch(r);
    return true;
}

QString Transfer::recordingFolder() const {
    return RecordingFolder.isEmpty() ? engine::RecordingFolder() : RecordingFolder;
}

int Transfer::Format() const {
    return settings.Encoder >= 0 && settings.Encoder < kEncoderCount ? settings.Encoder : WAV44;
}

void Transfer::Watch(const EncodeResult &r) {
    watch_.Add(r.job, r.tag.trimmed() + u' ' + r.name, r.output);
    proc::WhenFinished(r.job, &alive_, [this, r](const proc::JobStatus &st) {
        bool killed = false;
        const QString stopped = watch_.Ended(r.job, &killed);
        // A killed job's shell could not remove what its encoder wrote (a name no file had).
        if (killed && !r.output.isEmpty()) QFile::remove(r.output);
        destinations_.Release(r.output.isEmpty() ? r.destBase : r.output);
        const bool ok = st.state == proc::JobState::Exited && st.exitCode == 0;
        if (!ok)
            fw::WriteLog({QStringLiteral("ERROR"), r.tag, r.name, stopped.isEmpty() ? EndDetail(st) : stopped,
                          fw::LogText(QStringLiteral("encoderkept"), QStringLiteral("kept %1"),
                                      {r.tempBase + QStringLiteral(".wav")})});
        if (jobEnded) jobEnded(r, ok);
    });
}

} // namespace engine
