#include "platform/riff/info_tags.h"

#include <QStringDecoder>

namespace riff {

namespace {

// Opens the file and descends into RIFF, then into LIST "INFO".
bool DescendToInfo(RiffFile &f, const QString &fileName, ChunkInfo &riffCk, ChunkInfo &listCk) {
    if (f.open(fileName, OpenMode::Read) != Status::Ok) return false;
    riffCk.fccType = 0;
    if (f.descend(riffCk, nullptr, FindRiff) != Status::Ok) return false;
    listCk.fccType = MakeFourCC("INFO");
    return f.descend(listCk, &riffCk, FindList) == Status::Ok;
}

QByteArray ReadChunkData(RiffFile &f, const ChunkInfo &ck) {
    QByteArray data(qsizetype(ck.cksize), '\0');
    const std::int64_t n = f.read(data.data(), data.size());
    if (n < 0) return {};
    data.truncate(qsizetype(n));
    return data;
}

} // namespace

QString TagText(const QByteArray &bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

std::optional<QList<InfoTag>> ReadInfoList(const QString &fileName) {
    RiffFile f;
    ChunkInfo riffCk, listCk;
    if (!DescendToInfo(f, fileName, riffCk, listCk)) return std::nullopt;
    QList<InfoTag> tags;
    ChunkInfo sub;
    while (f.descend(sub, &listCk, FindAny) == Status::Ok) {
        tags.append({sub.ckid, ReadChunkData(f, sub)});
        if (f.ascend(sub) != Status::Ok) break;
    }
    return tags;
}

bool ReadWavInfoTags(const QString &fileName, const QStringList &ids, QStringList &values) {
    while (values.size() < ids.size()) values.append(QString());
    RiffFile f;
    ChunkInfo riffCk, listCk;
    if (!DescendToInfo(f, fileName, riffCk, listCk)) return false;
    const std::int64_t listStart = f.pos();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        ChunkInfo sub;
        sub.ckid = MakeFourCC(ids[i]);
        if (f.descend(sub, &listCk, FindChunk) != Status::Ok) return false;
        // An empty chunk is an empty value (the recorder writes one for a missing station).
        QByteArray data;
        if (sub.cksize > 0) {
            data = ReadChunkData(f, sub);
            if (data.isEmpty()) return false;
        }
        const qsizetype nul = data.indexOf('\0');
        values[i] = TagText(nul < 0 ? data : data.left(nul));
        if (f.seek(listStart, Origin::Set) < 0) return false;
    }
    return true;
}

} // namespace riff
