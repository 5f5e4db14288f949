#include "recorder/engine/wav_file.h"

#include "base/clock.h"
#include "base/datetime.h"
#include "framework/app_globals.h"
#include "framework/localizer.h"
#include "framework/log.h"
#include "platform/riff/wav_repair.h"
#include "platform/shell/folders.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QtEndian>
#include <algorithm>

namespace engine {

namespace {

const QStringList kInfoIds = {QStringLiteral("IGNR"), QStringLiteral("IART"), QStringLiteral("IALB"),
                              QStringLiteral("INAM")};

bool IsRecordingFile(const QString &fileName, const QString &base) {
    return fileName.startsWith(base + QLatin1Char('.'));
}

// What the disk of folder still takes, as the disk-full messages say it.
QString FreeSpaceText(const QString &folder) {
    const qint64 bytes = QStorageInfo(folder).bytesAvailable();
    if (bytes < 0) return QStringLiteral("?");
    if (bytes < 1048576) return QStringLiteral("%1 KB").arg(bytes / 1024);
    return QStringLiteral("%1 MB").arg(double(bytes) / 1048576.0, 0, 'f', 1);
}

// The bytes the tag list takes in the file.
std::int64_t TagBytes(const QStringList &values) {
    std::int64_t n = 12; // "LIST", its size, "INFO"
    for (const QString &v : values) {
        const std::int64_t len = v.toUtf8().size();
        n += 8 + len + (len & 1);
    }
    return n;
}

} // namespace

QString RecordingFolder() {
    return fw::app().Paths[fw::TempPath] + QLatin1Char('/') + shell::ProgramName();
}

QString UniqueRecordingBaseName(const QString &folder, const QDateTime &when, const QString &pattern) {
    const QString stamp = vb::FormatDate(when, pattern);
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    auto inUse = [&](const QString &base) {
        return std::any_of(files.begin(), files.end(),
                           [&](const QString &f) { return IsRecordingFile(f, base); });
    };
    QString base = stamp;
    for (int n = 2; inUse(base); ++n) base = stamp + QStringLiteral("_%1").arg(n);
    return base;
}

void DeleteRecordingFiles(const QString &folder, const QString &base) {
    QDir dir(folder);
    for (const QString &f : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (IsRecordingFile(f, base)) dir.remove(f);
}

WavFile::WavFile(CaptureState &capture, const PauseSettings &pause, const RecordingSettings &settings,
                 RecordingFlags &flags, MediaData &media, DeferredErrorState &errors, WavFileEvents &events)
    : capture_(capture), pause_(pause), settings_(settings), flags_(flags), media_(media), errors_(errors),
      events_(events) {}

std::uint32_t WavFile::bufferLength() const {
    if (!capture_.CaptureBuffers.empty() && capture_.CaptureBuffers[0].header.dwBufferLength != 0)
        return capture_.CaptureBuffers[0].header.dwBufferLength;
    return capture_.bufferBytes();
}

void WavFile::fileError(int error, riff::Status code) {
    errors_.Remember(error, int(code), TempWavFile);
    flags_.CaptureToFile = false;
}

void WavFile::abandonHandle() {
    WavHandle.close();
    riffChunk_ = fmtChunk_ = dataChunk_ = riff::ChunkInfo{};
}

bool WavFile::OpenWavFile() {
    if (silenceMode() && capture_.LevelHistory.NegateNewest()) events_.RedrawHistogram();

    const QString folder = RecordingFolder();
    RecordingBaseName = UniqueRecordingBaseName(folder, base::clock().now(), settings_.MusicFileTemplate1);
    TempWavFile = folder + QLatin1Char('/') + RecordingBaseName + QStringLiteral(".wav");
    if (!flags_.CaptureToFile) return true;
    if (IsOpen()) return true;

    WavBytes = 0;
    QDir().mkpath(folder);
    riff::Status st = WavHandle.open(TempWavFile, riff::OpenMode::CreateNew);
    const bool created = st == riff::Status::Ok;
    if (created) {
        riffChunk_ = riff::ChunkInfo{};
        riffChunk_.fccType = riff::MakeFourCC("WAVE");
        st = WavHandle.createChunk(riffChunk_, riff::CreateRiff);
    }
    if (st == riff::Status::Ok) st = WavHandle.patchSize(riffChunk_, riff::kOpenRiffSize);
    if (st == riff::Status::Ok) {
        fmtChunk_ = riff::ChunkInfo{};
        fmtChunk_.ckid = riff::MakeFourCC("fmt ");
        st = WavHandle.createChunk(fmtChunk_, riff::CreateChunk);
    }
    if (st == riff::Status::Ok) {
        const audio::WaveFormat &f = capture_.CaptureFormat;
        uchar b[16];
        qToLittleEndian(f.wFormatTag, b);
        qToLittleEndian(f.nChannels, b + 2);
        qToLittleEndian(f.nSamplesPerSec, b + 4);
        qToLittleEndian(f.nAvgBytesPerSec, b + 8);
        qToLittleEndian(f.nBlockAlign, b + 12);
        qToLittleEndian(f.wBitsPerSample, b + 14);
        if (WavHandle.write(b, 16) < 0) st = WavHandle.lastStatus();
    }
    if (st == riff::Status::Ok) st = WavHandle.ascend(fmtChunk_);
    if (st == riff::Status::Ok) {
        dataChunk_ = riff::ChunkInfo{};
        dataChunk_.ckid = riff::MakeFourCC("data");
        st = WavHandle.createChunk(dataChunk_, riff::CreateChunk);
    }
    headerBytes_ = 0;
    if (st == riff::Status::Ok) return true;

    const bool full = st == riff::Status::DiskFull;
    if (!full) fileError(kWavCreateError, st);
    abandonHandle();
    if (created) QFile::remove(TempWavFile); // only the half-written header of our own file
    if (!full) return false;
    // No file, and none until there is space again: the song is not recorded, the program
    // goes on.
    diskFull(kDiskFullNothingKept, st, TempWavFile, FreeSpaceText(folder));
    TempWavFile.clear();
    return true;
}

void WavFile::diskFull(int message, riff::Status code, const QString &file, const QString &space) {
    flags_.CaptureToFile = false;
    flags_.DiskFull = true;
    errors_.Remember(message, int(code), file, space);
    events_.DiskFilled(message, file, int(code), space);
}

WavFile::WriteResult WavFile::WriteAudio(const AudioBuffer &buffer) {
    const std::uint32_t n = buffer.bytesRecorded();
    if (WavBytes + std::int64_t(n) > MaxDataBytes) {
        closeSong(false);
        if (!OpenWavFile()) return WriteResult::OpenFailed;
        if (!IsOpen()) return WriteResult::Written; // capture to file ended with that song
    }
    if (WavHandle.write(buffer.bytes(), n) < 0) {
        endAfterWriteError(WavHandle.lastStatus());
        return WriteResult::WriteFailed;
    }
    WavBytes += n;
    if (WavBytes - headerBytes_ >= std::int64_t(capture_.CaptureFormat.nAvgBytesPerSec)) keepHeaderTrue();
    return WriteResult::Written;
}

void WavFile::keepHeaderTrue() {
    // A failure here costs only the repair at the next start; the audio itself is written.
    if (WavHandle.patchSize(dataChunk_, std::uint32_t(WavBytes)) == riff::Status::Ok) headerBytes_ = WavBytes;
}

bool WavFile::WriteBufferToWav(const AudioBuffer &buffer, bool endOfSong) {
    if (!silenceMode()) return true;
    if (endOfSong) afterPause_ = true;
    if (!flags_.CaptureToFile) return true;
    if (!IsOpen()) {
        if (endOfSong) return true;
        // A song that begins after a pause is the next song: recording armed for the next
        // song keeps it. Audio from before the first pause may be the middle of a song.
        if (afterPause_ && flags_.StartWithNextSong) {
            flags_.RecordNow = true;
            flags_.StartWithNextSong = false;
        }
        afterPause_ = false;
        if (!OpenWavFile()) return false;
        if (!IsOpen()) return true; // the disk is full
    }
    switch (WriteAudio(buffer)) {
    case WriteResult::OpenFailed:
        return false;
    case WriteResult::WriteFailed:
        return true;
    case WriteResult::Written:
        break;
    }
    if (endOfSong) return CloseWavFile();
    return true;
}

riff::Status WavFile::WriteInfoChunk(const QStringList &ids, const QStringList &values) {
    riff::ChunkInfo list;
    list.fccType = riff::MakeFourCC("INFO");
    riff::Status st = WavHandle.createChunk(list, riff::CreateList);
    if (st != riff::Status::Ok) return st;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        riff::ChunkInfo sub;
        sub.ckid = riff::MakeFourCC(ids[i]);
        if ((st = WavHandle.createChunk(sub, riff::CreateChunk)) != riff::Status::Ok) return st;
        const QByteArray text = values.value(i).toUtf8();
        if (WavHandle.write(text.constData(), text.size()) < 0) return WavHandle.lastStatus();
        if ((st = WavHandle.ascend(sub)) != riff::Status::Ok) return st;
    }
    return WavHandle.ascend(list);
}

bool WavFile::CloseWavFile() {
    closeSong(silenceMode());
    return true;
}

bool WavFile::CloseWavFileHere() {
    closeSong(false);
    return true;
}

// Nothing more is written into the file. A song being recorded is ended after its last
// buffer written whole, with its sizes and tags, as a kept song is, and stays where it is
// for the offline encoder (the disk that refused it would refuse its encoded copy too); the
// message says where. Audio not being recorded is deleted, as its song end would have.
void WavFile::endAfterWriteError(riff::Status why) {
    const bool full = why == riff::Status::DiskFull;
    const QString space = full ? FreeSpaceText(RecordingFolder()) : QString();
    const QString path = TempWavFile;
    flags_.CaptureToFile = false;
    const bool keep = flags_.RecordNow && WavBytes > 0;
    if (keep) {
        finishUnendedSong();
        KeptFiles << path;
    } else {
        WavHandle.close();
        DeleteRecordingFiles(RecordingFolder(), RecordingBaseName);
    }
    flags_.SongWaitsAfterSilence = false;
    if (full)
        diskFull(keep ? kDiskFullSongKept : kDiskFullNothingKept, why, path, space);
    else
        errors_.Remember(kWavWriteError, int(why), path);
    abandonHandle();
    WavBytes = 0;
    TempWavFile.clear();
}

void WavFile::finishUnendedSong() {
    const STATIONANDSONGDATA &song = media_.RecordedSongData;
    const bool tagged = !song.Song.isEmpty() && media_.ProvidersEnable;
    const QStringList values = {song.StationName, song.Artist, song.Album, song.Song};
    const std::int64_t dataStart = dataChunk_.dwDataOffset;
    // Tags that find no room get it from the end of the audio: cutting that off gives the
    // disk back whole blocks of it.
    const std::int64_t room = (TagBytes(values) + 16384 + 3) / 4 * 4;
    for (bool retried = false;; retried = true) {
        riff::ChunkInfo data = dataChunk_;
        WavHandle.truncate(dataStart + WavBytes);
        WavHandle.ascend(data);
        riff::Status st = tagged ? WriteInfoChunk(kInfoIds, values) : riff::Status::Ok;
        if (st == riff::Status::DiskFull && !retried && WavBytes > room) {
            WavBytes -= room;
            continue;
        }
        if (st != riff::Status::Ok) { // the audio without tags
            data = dataChunk_;
            WavHandle.truncate(dataStart + WavBytes);
            WavHandle.ascend(data);
        }
        break;
    }
    WavHandle.ascend(riffChunk_);
    WavHandle.close();
}

void WavFile::closeSong(bool trimPause) {
    if (silenceMode() && capture_.LevelHistory.ReplaceNewest(-1)) events_.RedrawHistogram();
    if (!flags_.CaptureToFile || !IsOpen()) return;

    auto check = [&](riff::Status st) {
        if (st != riff::Status::Ok) fileError(kWavCloseError, st);
    };
    const std::int64_t bufLen = bufferLength();
    if (trimPause) {
        // A pause takes at least one buffer, as pause detection counts it.
        const std::int64_t cut = std::int64_t(std::max(1, pause_.LengthOfPause)) * bufLen;
        WavBytes -= cut;
        if (WavBytes >= 1 && WavHandle.seek(-cut, riff::Origin::Current) < 0) check(WavHandle.lastStatus());
    }

    const bool keep = std::int64_t(settings_.IgnoreShortSongs) * bufLen * 20 < WavBytes && flags_.RecordNow;
    STATIONANDSONGDATA &song = media_.RecordedSongData;
    if (keep) {
        events_.EncodeWaitingSong();
        check(WavHandle.ascend(dataChunk_));
        if (!song.Song.isEmpty() && media_.ProvidersEnable)
            check(WriteInfoChunk(kInfoIds, {song.StationName, song.Artist, song.Album, song.Song}));
        check(WavHandle.ascend(riffChunk_));
        check(WavHandle.close());
        if (!song.Cover.isEmpty() && settings_.StoreCoverImage) events_.SaveCoverImage();
        song.Size = WavBytes / capture_.CaptureFormat.nAvgBytesPerSec;
        song.TempFileName = RecordingBaseName;
        media_.WaitingSongData = song;
        events_.StartEncodeTimer();
    } else {
        WavHandle.close();
        DeleteRecordingFiles(RecordingFolder(), RecordingBaseName);
        if (flags_.SongWaitsAfterSilence && std::int64_t(settings_.IgnoreShortSongs) * bufLen * 20 < WavBytes)
            fw::WriteLog(
                {QStringLiteral("INFO"), TempWavFile,
                 fw::LogText(QStringLiteral("silencewaitdeleted"),
                             QStringLiteral("deleted: recording waited for the next song since a silence"))});
        if (flags_.StartWithNextSong) {
            flags_.RecordNow = true;
            flags_.StartWithNextSong = false;
        }
    }
    if (flags_.StopAtEndOfSong) {
        flags_.StopAtEndOfSong = false;
        flags_.RecordNow = false;
    }
    flags_.SongWaitsAfterSilence = false;
    abandonHandle();
    WavBytes = 0;
    TempWavFile.clear();
    if ((flags_.QuitRequested && !flags_.RecordNow) || flags_.QuitWhenDone) flags_.CaptureToFile = false;
}

void WavFile::BeginSongAfterCut() {
    if (!media_.SongAfterCut) return;
    media_.RecordedSongData = *media_.SongAfterCut;
    media_.SongAfterCut.reset();
    media_.SongBegunAtCut = true;
}

void WavFile::DiscardWavFile() {
    if (!IsOpen()) return;
    flags_.SongWaitsAfterSilence = false;
    abandonHandle();
    DeleteRecordingFiles(RecordingFolder(), RecordingBaseName);
    WavBytes = 0;
    TempWavFile.clear();
}

} // namespace engine
