#include "recorder/engine/audio_writer.h"

#include "base/convert.h"
#include "framework/localizer.h"
#include "framework/log.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

namespace {

void LogRingError(const QString &text) {
    fw::WriteLog({QStringLiteral("ERROR"), text});
}

} // namespace

AudioWriter::AudioWriter(CaptureState &capture, const PauseSettings &pause, const CutSettings &cut,
                         RecordingFlags &flags, WavFile &wav)
    : capture_(capture), pause_(pause), cut_(cut), flags_(flags), wav_(wav) {}

std::int32_t AudioWriter::level(std::int64_t seq) const {
    const int s = slot(seq);
    return s < int(capture_.LevelRing.size()) ? capture_.LevelRing[s] : 0;
}

void AudioWriter::sync() {
    const int n = ringSize();
    if (n == 0) return;
    const int w = std::clamp(capture_.AudioWriteIndex, 0, n - 1);
    const int r = std::clamp(capture_.AudioReadIndex, 0, n - 1);
    const int m = std::clamp(capture_.AudioMarkIndex, 0, n - 1);
    const std::uint64_t appends = capture_.AudioAppends;
    if (appends < lastAppends_) resync_ = true; // the ring was created anew
    if (resync_ || n != lastSize_) {
        write_ = n + w; // a base of at least n keeps every valid position positive
        resync_ = false;
        closedUpTo_ = 0;
        lastSize_ = n;
        read_ = write_ - RingDistance(r, w, n);
        mark_ = write_ - RingDistance(m, w, n);
    } else {
        write_ +=
            appends != lastAppends_ ? std::int64_t(appends - lastAppends_) : RingDistance(lastWrite_, w, n);
        // Indices set by others (a timed restart sets the read index to the write index)
        // name the latest slot with that index.
        if (r != slot(read_)) read_ = write_ - RingDistance(r, w, n);
        if (m != slot(mark_)) mark_ = write_ - RingDistance(m, w, n);
    }
    lastWrite_ = w;
    lastAppends_ = appends;
}

void AudioWriter::publish() {
    if (ringSize() == 0) return;
    capture_.AudioReadIndex = slot(read_);
    capture_.AudioMarkIndex = slot(mark_);
}

void AudioWriter::dropOverwritten() {
    const std::int64_t oldest = write_ - ringSize();
    if (read_ >= oldest) {
        overrunLogged_ = false;
        return;
    }
    const std::int64_t lost = oldest - read_;
    LostSlots += std::uint64_t(lost);
    if (!overrunLogged_)
        LogRingError(fw::LogText(QStringLiteral("ringoverrun"),
                                 QStringLiteral("Audio ring overrun: %1 buffers were overwritten before they were written"),
                                 {qint64(lost)}));
    overrunLogged_ = true;
    read_ = oldest;
}

AudioWriter::Run AudioWriter::writeUpTo(std::int64_t end) {
    Run result = Run::Done;
    while (read_ < end && wav_.IsOpen()) {
        const WavFile::WriteResult r = wav_.WriteAudio(capture_.AudioRing[slot(read_)]);
        if (r == WavFile::WriteResult::OpenFailed) {
            result = Run::OpenFailed;
            break;
        }
        if (r == WavFile::WriteResult::WriteFailed) {
            result = Run::WriteFailed;
            break;
        }
        ++read_;
    }
    publish();
    return result;
}

bool AudioWriter::WriteAudioBuffers(bool force) {
    sync();
    if (ringSize() == 0) return true;
    if (pause_.EndOfSongDetection == 0 || !flags_.CaptureToFile) {
        // Nothing is meant to be written now; keep the read position on audio that exists.
        read_ = std::max(read_, write_ - ringSize());
        publish();
        return true;
    }
    dropOverwritten();
    const bool result = flags_.CutPending ? cut(force) : steadyFlush();
    publish();
    return result;
}

void AudioWriter::KeepUp() {
    if (ringSize() == 0 || pause_.EndOfSongDetection == 0 || !flags_.CaptureToFile) return;
    sync();
    const int n = ringSize();
    if (flags_.CutPending) {
        const std::int64_t t1 = std::clamp<std::int64_t>(cut_.EndOfSongThreshold1 / 50, 0, n - 1);
        // Once the window's last slot (mark + T1) is captured, as a tick later would find it.
        if (write_ - mark_ > t1) {
            WriteAudioBuffers(false);
            return;
        }
    }
    if (write_ - read_ < n - kLapMargin) return;
    dropOverwritten();
    // The newest slots stay for a cut to come; with a cut waiting, everything from T0 slots
    // before its mark on (which the cut still searches).
    std::int64_t end = write_ - std::min<std::int64_t>(kKeptUnwritten, n / 2);
    if (flags_.CutPending) {
        const std::int64_t t0 = std::clamp<std::int64_t>(cut_.EndOfSongThreshold0 / 50, 0, n - 1);
        end = std::min(end, mark_ - t0);
    }
    if (end <= read_) return;
    if (!wav_.IsOpen() && !wav_.OpenWavFile()) return;
    writeUpTo(end);
}

bool AudioWriter::steadyFlush() {
    if (write_ - read_ < kFlushThreshold) return true;
    if (!wav_.IsOpen() && !wav_.OpenWavFile()) return false;
    return writeUpTo(write_ - kKeptUnwritten) != Run::OpenFailed;
}

bool AudioWriter::cut(bool force) {
    const int n = ringSize();
    const std::int64_t t0 = std::clamp<std::int64_t>(cut_.EndOfSongThreshold0 / 50, 0, n - 1);
    const std::int64_t t1 = std::clamp<std::int64_t>(cut_.EndOfSongThreshold1 / 50, 0, n - 1);
    if (!force && write_ - mark_ < t1) return true;

    if (mark_ < write_ - n)
        LogRingError(fw::LogText(QStringLiteral("marklost"),
                                 QStringLiteral("Song change mark lost: its audio was overwritten before the cut")));
    // A mark in audio already written (or lost) cuts at the first unwritten slot.
    mark_ = std::max(mark_, read_);

    const std::int64_t f = mark_ - read_;
    const std::int64_t c = f == 0 ? mark_ : (f < t0 ? read_ : mark_ - t0);
    // The window never reaches past the newest captured slot.
    const std::int64_t i = std::min(mark_ + t1, write_ - 1);

    // Without a window or a quiet slot the songs part at the mark.
    std::int64_t last = mark_, next = mark_ - 1;
    if (i >= c && cut_.DuplicatepartOfSong) {
        last = i;
        next = c;
    } else if (i >= c) {
        // The quietest slot, the latest of equally loud ones; but of equally silent ones the
        // nearest to the mark. A poll sees a change only after it happened, so a late one
        // marks it inside the next song: the silence before that song, not the one after
        // it, is where the songs part.
        std::int32_t h = 32767;
        std::int64_t l = -1;
        for (std::int64_t j = i; j >= c; --j) {
            const std::int32_t v = level(j);
            if (v < h || (v == h && v <= pause_.SilenceAmplitude && std::abs(j - mark_) < std::abs(l - mark_))) {
                h = v;
                l = j;
            }
        }
        if (l >= 0 && h > pause_.SilenceAmplitude) {
            // Music stays loud through the whole window: no stretch belongs to neither song.
            // The songs part at the quietest slot, the new one beginning with it.
            last = l;
            next = l - 1;
        } else if (l >= 0) {
            // Only what pause detection would call silent is left out of both songs.
            const double o =
                std::min(vb::RoundHalfEven(std::max(h * 1.2, 164.0)), double(pause_.SilenceAmplitude));
            // Positions are never negative, so -1 means none; l itself is quiet.
            std::int64_t first = -1, end = -1;
            for (std::int64_t j = c; j <= l; ++j) {
                if (level(j) > o)
                    first = -1;
                else if (first < 0)
                    first = j;
            }
            for (std::int64_t j = i; j >= l; --j) {
                if (level(j) > o)
                    end = -1;
                else if (end < 0)
                    end = j;
            }
            last = first;
            next = end;
        }
    }

    bool result = true;
    if (f > 0) {
        if (!wav_.IsOpen() && !wav_.OpenWavFile()) return false;
        switch (writeUpTo(last)) {
        case Run::OpenFailed:
            return false;
        case Run::WriteFailed:
            return true;
        case Run::Done:
            break;
        }
        closedUpTo_ = read_;
        result = wav_.CloseWavFile();
    }
    wav_.BeginSongAfterCut();
    read_ = next + 1;
    flags_.CutPending = false;
    publish();
    return result;
}

bool AudioWriter::WriteRemaining() {
    sync();
    if (ringSize() == 0 || pause_.EndOfSongDetection == 0 || !flags_.CaptureToFile || flags_.CutPending)
        return true;
    dropOverwritten();
    // Just after a cut that copied its window into both songs, the song after it would be
    // kept for audio the song before already holds: it is kept only when what it has of its
    // own would be.
    if (!wav_.IsOpen() && read_ < closedUpTo_ && write_ - closedUpTo_ <= std::int64_t(wav_.ShortSongSlots()))
        read_ = write_;
    if (read_ >= write_) {
        publish();
        return true;
    }
    if (!wav_.IsOpen() && !wav_.OpenWavFile()) return false;
    return writeUpTo(write_) != Run::OpenFailed;
}

void AudioWriter::MarkSongChange() {
    // The cut before is due (its window after the mark is captured) but the writer has not
    // got round to it: it is made first, so a late writer loses no song change.
    if (flags_.CutPending) WriteAudioBuffers(false);
    sync();
    mark_ = write_;
    flags_.CutPending = true;
    wav_.MarkSongAfterCut();
    publish();
}

void AudioWriter::ResumeAfterDiskFull(bool inPause) {
    flags_.DiskFull = false;
    flags_.CaptureToFile = true;
    if (pause_.EndOfSongDetection == 0) {
        if (!inPause) wav_.NextFileIsCurrentSong();
        return;
    }
    if (flags_.CutPending) {
        wav_.BeginSongAfterCut();
        flags_.CutPending = false;
    }
    RestartAtNewest();
}

void AudioWriter::RestartAtNewest() {
    sync();
    read_ = write_;
    publish();
}

} // namespace engine
