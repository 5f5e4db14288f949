#include "fuzz/fuzz_input.h"

#include <QDir>
#include <QTemporaryDir>

namespace fuzz {

QString ScratchFile(const QString &name) {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/sonvale-fuzz-XXXXXX"));
    if (!dir.isValid()) Fail("no scratch folder", dir.errorString());
    return dir.filePath(name);
}

} // namespace fuzz
