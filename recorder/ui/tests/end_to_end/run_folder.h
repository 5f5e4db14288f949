#pragma once
// A temporary home for one run of the real recorder: its XDG folders, the environment that
// points there, the first-run copy of the shipped INI with the run's folders and keys, and
// the daily logs it leaves.
#include "platform/ini/ini.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <initializer_list>

namespace testsupport {

struct IniKey {
    const char *section, *key;
    QString value;
};

class RunFolder {
public:
    bool Make() {
        if (!root_.isValid()) return false;
        for (const char *sub : {"home", "config/Sonvale", "data", "cache", "runtime", "music", "temp", "log"})
            if (!QDir().mkpath(Path(QLatin1String(sub)))) return false;
        return QFile::setPermissions(Path(QStringLiteral("runtime")), QFileDevice::ReadOwner |
                                                                          QFileDevice::WriteOwner |
                                                                          QFileDevice::ExeOwner);
    }
    QString Path(const QString &sub) const { return root_.path() + u'/' + sub; }
    QString Ini() const { return Path(QStringLiteral("config/Sonvale/Sonvale.ini")); }

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), Path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), Path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path(QStringLiteral("runtime")));
        return env;
    }

    // The shipped INI in English, with the folders of this run, no first-run help, and keys.
    bool WriteUserIni(std::initializer_list<IniKey> keys) const {
        if (!QFile::copy(QStringLiteral(SONVALE_SOURCE_DIR "/data/Sonvale.ini"), Ini())) return false;
        QFile::setPermissions(Ini(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const IniKey base[] = {
            {"General", "Language", QStringLiteral("english")},
            {"Options", "TempPath", Path(QStringLiteral("temp"))},
            {"Options", "MusicPath", Path(QStringLiteral("music"))},
            {"Options", "LogFilePath", Path(QStringLiteral("log"))},
            {"Options", "NoStartupInfo", QStringLiteral("1")},
        };
        for (const IniKey &k : base)
            if (!ini::WriteString(Ini(), QLatin1String(k.section), QLatin1String(k.key), k.value))
                return false;
        for (const IniKey &k : keys)
            if (!ini::WriteString(Ini(), QLatin1String(k.section), QLatin1String(k.key), k.value))
                return false;
        return true;
    }

    // The daily logs (yyyymmdd.log; two when the run passed midnight), not the encoders' log.
    QString Log() const {
        QString text;
        const QDir folder(Path(QStringLiteral("log")));
        for (const QString &name :
             folder.entryList({QStringLiteral("????????.log")}, QDir::Files, QDir::Name)) {
            QFile f(folder.filePath(name));
            if (f.open(QIODevice::ReadOnly)) text += QString::fromUtf8(f.readAll());
        }
        return text;
    }

private:
    QTemporaryDir root_;
};

} // namespace testsupport
