#include "recorder/engine/transfer.h"

#include "base/like.h"
#include "base/text.h"
#include "framework/app_globals.h"
#include "framework/hardcore_tools.h"
#include "framework/log.h"
#include "platform/ini/ini.h"
#include "platform/process/command_template.h"
#include "recorder/engine/watch_lists.h"
#include "recorder/engine/wav_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace engine {
namespace {

const QString kLogTags[kEncoderCount] = {QStringLiteral("WAV44"), QStringLiteral("MP3 "),
                                         QStringLiteral("OGG "),  QStringLiteral("WMA44"),
                                         QStringLiteral("WMA48"), QStringLiteral("WAV48")};
const QString kQualityKeys[4] = {QStringLiteral("MP3"), QStringLiteral("OggVorbis"), QStringLiteral("WMA44"),
                                 QStringLiteral("WMA48")};
const QString kEncodeKeys[kEncoderCount] = {QStringLiteral("WAV44"),     QStringLiteral("MP3"),
                                            QStringLiteral("OggVorbis"), QStringLiteral("WMA44"),
                                            QStringLiteral("WMA48"),     QStringLiteral("WAV48")};

// Positional parameters of the job script. The encoder template's %1..%8 are parameters
// 1..8 (%5, the fixed INI's quality text, is pasted as text); the normalize template's %3
// and %4 are 9 and 10; 11 is the file the encoder must leave behind.
enum Param {
    TempBase = 1,
    DestBase,
    Artist,
    Title,
    Quality,
    Station,
    EncodeLog,
    Album,
    Counter,
    Folder,
    Output
};
constexpr int kNoOutputExit = 70;
constexpr int kMaxUniqueTries = 9999;

QStringList SplitList(const QString &value) {
    return value.isEmpty() ? QStringList() : value.split(QLatin1Char(';'));
}

// The extension the template gives the destination ("%2.mp3" -> ".mp3"), "" when unknown.
QString OutputExtension(const QString &templ) {
    static const QRegularExpression re(QStringLiteral("%2(\\.[A-Za-z0-9]+)"));
    const QRegularExpressionMatch m = re.match(templ);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Media-data values used inside a folder template: a value never adds a folder level.
STATIONANDSONGDATA WithoutSeparators(STATIONANDSONGDATA song) {
    for (QString *v : {&song.StationName, &song.Artist, &song.Song, &song.Album}) {
        v->replace(QLatin1Char('/'), QLatin1Char('_'));
        v->replace(QLatin1Char('\\'), QLatin1Char('_'));
    }
    return song;
}

// The subfolder as a relative path: empty, "." and ".." parts and the root are dropped.
QString RelativeFolder(const QString &path) {
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QStringList kept;
    for (const QString &part : path.split(separators))
        if (!part.isEmpty() && part != QLatin1String(".") && part != QLatin1String("..")) kept << part;
    return kept.join(QLatin1Char('/'));
}

// Some file of folder/name.* (name.ext when the extension is known) exists already.
bool NameTaken(const QString &folder, const QString &name, const QString &ext) {
    if (!ext.isEmpty()) return QFileInfo::exists(folder + QLatin1Char('/') + name + ext);
    const QString prefix = name + QLatin1Char('.');
    for (const QString &entry : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.startsWith(prefix)) return true;
    return false;
}

// name, else "name (2)", "name (3)", ...: the first one free is taken.
QString UniqueName(const QString &name, const std::function<bool(const QString &)> &taken) {
    for (int n = 1; n <= kMaxUniqueTries; ++n) {
        const QString candidate = n == 1 ? name : QStringLiteral("%1 (%2)").arg(name).arg(n);
        if (!taken(candidate)) return candidate;
    }
    return name + QStringLiteral(" (%1)").arg(QDateTime::currentMSecsSinceEpoch());
}

// Each template command runs whatever happened before; a failing one marks the job failed.
QString TrackedCommands(const QStringList &commands) {
    QString out;
    for (const QString &c : commands)
        out += QStringLiteral("{ ") + c + QStringLiteral("\n} || sonvale_rc=$?\n");
    return out;
}

QString JobScript(const QStringList &normalize, const QStringList &encode, bool outputKnown, bool delTemp) {
    QString script = QStringLiteral("sonvale_rc=0\n") + TrackedCommands(normalize) + TrackedCommands(encode);
    script += QStringLiteral("[ \"$sonvale_rc\" -eq 0 ] || exit \"$sonvale_rc\"\n");
    if (outputKnown)
        script += QStringLiteral("[ -s %1 ] || exit %2\n").arg(proc::ParameterRef(Output)).arg(kNoOutputExit);
    else
        script += QStringLiteral("sonvale_out=\nfor f in %1.*; do [ -s \"$f\" ] && sonvale_out=1; done\n"
                                 "[ -n \"$sonvale_out\" ] || exit %2\n")
                      .arg(proc::ParameterRef(DestBase))
                      .arg(kNoOutputExit);
    if (delTemp) script += QStringLiteral("rm -f -- %1.wav %1.jpg\n").arg(proc::ParameterRef(TempBase));
    return script + QStringLiteral("exit 0\n");
}

QString EndDetail(const proc::JobStatus &st, const EncodeResult &r) {
    QString what = st.state == proc::JobState::Crashed ? QStringLiteral("ended by signal %1").arg(st.exitCode)
                                                       : QStringLiteral("exit code %1").arg(st.exitCode);
    if (!r.output.isEmpty() && QFileInfo(r.output).size() <= 0) what += QStringLiteral(", no output file");
    return what;
}

} // namespace

EncoderTemplates LoadEncoderTemplates(const QString &fixedIniFile) {
    EncoderTemplates t;
    const QString encode = QStringLiteral("Encode");
    t.NormalizeCommand = ini::GetString(fixedIniFile, encode, QStringLiteral("Normalize"), {}, 255);
    for (int i = 0; i < kEncoderCount; ++i)
        t.EncodeCommands[i] = ini::GetString(fixedIniFile, encode, kEncodeKeys[i], {}, 255);
    for (int i = 0; i < 4; ++i) {
        t.QualityNames[i] =
            SplitList(ini::GetString(fixedIniFile, QStringLiteral("EncQuality"), kQualityKeys[i], {}, 1024));
        t.QualityParams[i] =
            SplitList(ini::GetString(fixedIniFile, QStringLiteral("EncParams"), kQualityKeys[i], {}, 1024));
    }
    return t;
}

QString FillTemplate(const QString &templ, const STATIONANDSONGDATA &song, const QString &sourceName) {
    QString s = vb::ReplaceText(templ, QStringLiteral("%Artist%"), song.Artist);
    s = vb::ReplaceText(s, QStringLiteral("%Title%"), song.Song);
    s = vb::ReplaceText(s, QStringLiteral("%Album%"), song.Album);
    s = vb::ReplaceText(s, QStringLiteral("%Station%"), song.StationName);
    s = vb::ReplaceText(s, QStringLiteral("%Genre%"), song.StationName);
    return vb::ReplaceText(s, QStringLiteral("%Source%"), sourceName);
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
    return engine::FillTemplate(templ, media_.RecordedSongData, media_.SourceName);
}

EncodeResult Transfer::EncodeFile() {
    const STATIONANDSONGDATA &song = media_.RecordedSongData;
    EncodeResult r;
    NameSong(r);
    ++SongCounter;
    if (settings.EncodeOffline) {
        r.tag = QStringLiteral("TEMP"); // the WAV waits for the offline encoder
    } else if (!StartJob(r)) {
        host_.ShowError(908,
                        {fw::app().Paths[fw::TempPath], r.launchCode, fw::GetShellErrorText(r.launchCode)});
        return r;
    }
    fw::WriteLog({r.tag, media_.ProvidersEnable ? song.Artist + QStringLiteral(" - ") + song.Song
                                                : song.TempFileName});
    if (flags_.QuitWhenDone) host_.UnloadMain();
    return r;
}

void Transfer::NameSong(EncodeResult &r) {
    const STATIONANDSONGDATA &song = media_.RecordedSongData;
    const EncodeSettings &s = settings;
    const QString musicPath = fw::app().Paths[fw::MusicPath];

    // From the media data, else (also when the template fills to nothing) the time stamp.
    bool named = !song.Song.isEmpty() && media_.ProvidersEnable && pause_.EndOfSongDetection != 2;
    if (named) r.name = fw::CleanFileName(FillTemplate(s.MusicFileTemplate[1]));
    named = named && !r.name.isEmpty();
    QString sub;
    if (named && !song.StationName.isEmpty() && s.UseMusicSubfolder) {
        sub = RelativeFolder(fw::CleanPath(
            engine::FillTemplate(s.MusicFolderTemplate, WithoutSeparators(song), media_.SourceName)));
        if (!sub.isEmpty()) {
            sub.prepend(QLatin1Char('/'));
            QDir().mkpath(musicPath + sub);
        }
    }
    if (!named) r.name = song.TempFileName;

    // Neither the temporary files nor the finished song may replace another song's files.
    QString tempName = r.name;
    if (named)
        tempName = UniqueName(r.name, [&](const QString &n) {
            return n != song.TempFileName && (NameTaken(recordingFolder(), n, QStringLiteral(".wav")) ||
                                              NameTaken(recordingFolder(), n, QStringLiteral(".jpg")));
        });
    r.tempBase = recordingFolder() + QLatin1Char('/') + tempName;
    const QString destFolder = musicPath + sub;
    const QString ext = s.EncodeOffline ? QString() : OutputExtension(templates.EncodeCommands[Format()]);
    const QString destName =
        s.EncodeOffline ? r.name
                        : UniqueName(r.name, [&](const QString &n) { return NameTaken(destFolder, n, ext); });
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
    const STATIONANDSONGDATA &song = media_.RecordedSongData;
    const EncodeSettings &s = settings;
    const int format = Format();
    const QString encodeLog = fw::app().Paths[fw::LogFilePath] + QStringLiteral("/encode.log");

    // Formats without a quality list keep the text "%1" where %5 stands.
    QString quality = QStringLiteral("%1");
    const int qualityIndex[4] = {s.MP3Quality, s.OggVorbisQuality, s.WMA44Quality, s.WMA48Quality};
    if (format >= MP3 && format <= WMA48)
        quality = templates.QualityParams[format - MP3].value(qualityIndex[format - MP3]);
    proc::TemplateFills encodeFills;
    for (int p : {TempBase, DestBase, Artist, Title, Station, EncodeLog, Album}) encodeFills[p] = {p, {}};
    encodeFills[Quality] = {0, quality};
    const proc::TemplateFills normalizeFills{
        {1, {TempBase, {}}}, {2, {EncodeLog, {}}}, {3, {Counter, {}}}, {4, {Folder, {}}}};
    const QStringList normalize =
        s.Normalize ? proc::ScriptCommands(templates.NormalizeCommand, normalizeFills) : QStringList();
    const QString script =
        JobScript(normalize, proc::ScriptCommands(templates.EncodeCommands[format], encodeFills),
                  !r.output.isEmpty(), s.DelTemp);
    const QStringList values{r.tempBase,
                             r.destBase,
                             song.Artist,
                             song.Song,
                             quality,
                             song.StationName,
                             encodeLog,
                             song.Album,
                             QString::number(SongCounter),
                             recordingFolder() + QLatin1Char('/'),
                             r.output};
    proc::StartOptions opt;
    opt.stdoutFile = encodeLog; // whatever a template does not redirect itself
    r.job = proc::StartShellScript(script, values, opt, &r.launchCode);
    if (!r.job) return false;
    r.tag = kLogTags[format];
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
    proc::WhenFinished(r.job, &alive_, [this, r](const proc::JobStatus &st) {
        const bool ok = st.state == proc::JobState::Exited && st.exitCode == 0;
        if (!ok)
            fw::WriteLog({QStringLiteral("ERROR"), r.tag, r.name, EndDetail(st, r),
                          QStringLiteral("kept ") + r.tempBase + QStringLiteral(".wav")});
        if (jobEnded) jobEnded(r, ok);
    });
}

} // namespace engine
