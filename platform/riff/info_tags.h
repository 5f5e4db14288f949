#pragma once
// Reading the tag list of a WAV file: the sub-chunks of the "LIST" chunk of form type
// "INFO" inside the file's first RIFF chunk. Values are UTF-8 text; bytes that are not UTF-8
// (another program's tags) are read as Latin-1.
#include "platform/riff/riff_file.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace riff {

struct InfoTag {
    FourCC id = 0;
    QByteArray value; // the chunk's bytes as stored (a NUL another writer stored included)
};

// The INFO sub-chunks in file order; nullopt when the file cannot be opened or has no
// RIFF chunk with a LIST "INFO" chunk.
std::optional<QList<InfoTag>> ReadInfoList(const QString &fileName);

// A tag's bytes as text: UTF-8, else Latin-1.
QString TagText(const QByteArray &bytes);

// For each id in order, the value of the first INFO sub-chunk with that id goes to the same
// position of values (values is grown to ids' size), cut at its first NUL; an empty chunk
// gives an empty value. True when every id was found and read; a missing id or a failed
// read stops the reading, values read before stay.
bool ReadWavInfoTags(const QString &fileName, const QStringList &ids, QStringList &values);

} // namespace riff
