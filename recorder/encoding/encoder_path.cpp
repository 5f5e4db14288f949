#include "recorder/encoding/encoder_path.h"

#include "platform/shell/folders.h"

#include <QDir>

namespace encoding {

QString EncoderFolder() {
    return shell::SpecialFolderPath(shell::CSIDL_COMMON_APPDATA | shell::CSIDL_FLAG_CREATE) +
           QLatin1Char('/') + QString::fromUtf16(kRecorderProgramName);
}

bool AppendToPath(const QString &folder) {
    const QString path = qEnvironmentVariable("PATH");
    const QString clean = QDir::cleanPath(folder);
    for (const QString &f : path.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::cleanPath(f) == clean) return false;
    qputenv("PATH", (path.isEmpty() ? clean : path + QLatin1Char(':') + clean).toLocal8Bit());
    return true;
}

QString JobSearchPath(const QString &programFolder, const QString &encoderFolder,
                      const QString &pathVariable) {
    QStringList folders;
    for (const QString &f : QStringList{programFolder, encoderFolder} +
                                pathVariable.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString clean = f.isEmpty() ? QString() : QDir::cleanPath(f);
        if (!clean.isEmpty() && !folders.contains(clean)) folders.append(clean);
    }
    return folders.join(QLatin1Char(':'));
}

QString JobSearchPath() {
    return JobSearchPath(shell::ProgramFolder(), EncoderFolder(), qEnvironmentVariable("PATH"));
}

} // namespace encoding
