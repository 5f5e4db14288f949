#include "offline-encoder/command_line.h"

#include <QFileInfo>

namespace dov {

QStringList ParseCommandLine(const QStringList &arguments) {
    QStringList files;
    for (const QString &a : arguments) files << (a.isEmpty() ? a : QFileInfo(a).absoluteFilePath());
    return files;
}

} // namespace dov
