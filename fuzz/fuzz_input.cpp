#include "fuzz/fuzz_input.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace fuzz {

QString ScratchFile(const QString &name) {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/sonvale-fuzz-XXXXXX"));
    if (!dir.isValid()) Fail("no scratch folder", dir.errorString());
    return dir.filePath(name);
}

QString ScratchFile(const QString &name, const QByteArray &bytes) {
    const QString path = ScratchFile(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        Fail("scratch file not writable", path);
    return path;
}

} // namespace fuzz
