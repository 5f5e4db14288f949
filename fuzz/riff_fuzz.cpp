// WAV files as the recorder and the file device read them: the format and data chunks, the
// INFO tag list, every chunk of the file walked by descend and ascend, and the frames the
// file device plays. Nothing may be read from outside the file or its chunk.
#include "fuzz/fuzz_input.h"
#include "platform/audio/wav_source_file.h"
#include "platform/riff/info_tags.h"
#include "platform/riff/riff_file.h"
#include "platform/riff/wav_reader.h"

namespace {

// Every chunk inside parent (the whole file when null), nested RIFF and LIST chunks too.
void walk(riff::RiffFile &f, const riff::ChunkInfo *parent, int depth) {
    for (int n = 0; n < 4096; ++n) {
        riff::ChunkInfo ck;
        if (f.descend(ck, parent, riff::FindAny) != riff::Status::Ok) return;
        FUZZ_CHECK(ck.dwDataOffset >= 0 && ck.dwDataOffset + std::int64_t(ck.cksize) <= f.size());
        if (parent)
            FUZZ_CHECK(ck.dwDataOffset + std::int64_t(ck.cksize) <= parent->dwDataOffset + parent->cksize);
        if ((ck.ckid == riff::kRiff || ck.ckid == riff::kList) && depth < 8) walk(f, &ck, depth + 1);
        if (f.ascend(ck) != riff::Status::Ok) return;
        FUZZ_CHECK(f.pos() >= ck.dwDataOffset + std::int64_t(ck.cksize));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 1 << 20) return -1;
    const QString path =
        fuzz::ScratchFile(QStringLiteral("fuzz.wav"),
                          QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    const std::int64_t fileSize = static_cast<std::int64_t>(size);

    if (const auto wav = riff::ReadWav(path)) {
        FUZZ_CHECK(wav->dataOffset >= 0 && wav->dataOffset + std::int64_t(wav->dataSize) <= fileSize);
        FUZZ_CHECK(riff::ReadWavData(path).size() == qsizetype(wav->dataSize));
        if (wav->tags)
            for (const riff::InfoTag &t : *wav->tags) FUZZ_CHECK(t.value.size() <= fileSize);
    }
    if (const auto tags = riff::ReadInfoList(path))
        for (const riff::InfoTag &t : *tags) FUZZ_CHECK(t.value.size() <= fileSize);
    QStringList values;
    const QStringList ids{QStringLiteral("INAM"), QStringLiteral("IART"), QStringLiteral("ICMT")};
    riff::ReadWavInfoTags(path, ids, values);
    FUZZ_CHECK(values.size() == ids.size());

    riff::RiffFile f;
    if (f.open(path, riff::OpenMode::Read) == riff::Status::Ok) walk(f, nullptr, 0);

    audio::WavFrameReader reader;
    if (reader.open(path, nullptr)) {
        const audio::WavFileFormat &fmt = reader.format();
        const std::int64_t frameBytes = fmt.channels * fmt.bits / 8;
        std::int16_t frames[2 * 333];
        std::int64_t total = 0;
        for (int got; (got = reader.read(frames, 333)) > 0;) {
            FUZZ_CHECK(got <= 333);
            total += got;
        }
        FUZZ_CHECK(total <= fmt.dataBytes / frameBytes);
    }
    return 0;
}
