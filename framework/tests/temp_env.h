#pragma once
// A temporary HOME, XDG folders, TMPDIR and registry folder for one test; the previous
// environment comes back when it ends.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace fwtest {

class TempEnv {
public:
    TempEnv() {
        set("HOME", QStringLiteral("home"));
        set("XDG_CONFIG_HOME", QStringLiteral("config"));
        set("XDG_DATA_HOME", QStringLiteral("data"));
        set("TMPDIR", QStringLiteral("tmp"));
        set("SONVALE_REGISTRY_DIR", QStringLiteral("registry"));
    }
    ~TempEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->wasSet)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }
    TempEnv(const TempEnv &) = delete;
    TempEnv &operator=(const TempEnv &) = delete;

    bool isValid() const { return dir_.isValid(); }
    QString path(const QString &rel) const { return dir_.path() + QLatin1Char('/') + rel; }
    // Sets a variable for the test's duration, restoring it afterwards.
    void setVariable(const char *name, const QByteArray &value) {
        saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv(name, value);
    }
    void unsetVariable(const char *name) {
        saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qunsetenv(name);
    }

private:
    void set(const char *name, const QString &rel) {
        QDir().mkpath(path(rel));
        setVariable(name, QFile::encodeName(path(rel)));
    }

    struct Saved {
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    QTemporaryDir dir_;
    std::vector<Saved> saved_;
};

} // namespace fwtest
