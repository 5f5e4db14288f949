#pragma once
// A program folder of its own for a run of the real recorder: the recorder and its files,
// with the station definitions the run gives it as "MSIE.ini".
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace e2e {

class ProgramFolder {
public:
    bool make(const QByteArray &definitions) {
        if (!dir_.isValid()) return false;
        const QDir bin(QStringLiteral(SONVALE_BIN_DIR));
        for (const QString &name :
             bin.entryList({QStringLiteral("*.ini"), QStringLiteral("*.lang")}, QDir::Files))
            if (!QFile::copy(bin.filePath(name), dir_.filePath(name))) return false;
        if (!QFile::copy(QStringLiteral(SONVALE_RECORDER), program())) return false;
        QFile::setPermissions(program(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::remove(dir_.filePath(QStringLiteral("MSIE.ini")));
        QFile ini(dir_.filePath(QStringLiteral("MSIE.ini")));
        return ini.open(QIODevice::WriteOnly) && ini.write(definitions) == definitions.size();
    }
    QString program() const { return dir_.filePath(QStringLiteral("sonvale")); }
    // A file of the folder (without a help folder, the help pages are looked up here).
    bool write(const QString &name, const QByteArray &content) const {
        QFile f(dir_.filePath(name));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
    }

private:
    QTemporaryDir dir_;
};

} // namespace e2e
