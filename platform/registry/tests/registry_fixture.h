#pragma once
// Points the registry at a temporary folder for one test and restores the environment.
#include "platform/registry/registry.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace reg {
inline bool operator==(const Value &a, const Value &b) {
    return a.type == b.type && a.text == b.text && a.bytes == b.bytes;
}
inline void PrintTo(const Value &v, std::ostream *os) {
    *os << "type " << static_cast<unsigned>(v.type) << " text \"" << v.text.toStdString() << "\" bytes "
        << v.bytes.toHex(' ').toStdString();
}
} // namespace reg

// Sets (or with nullopt removes) an environment variable for its lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const std::optional<QByteArray> &value)
        : name_(name), old_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
        set(value);
    }
    ~ScopedEnv() { set(old_); }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    void set(const std::optional<QByteArray> &v) { v ? qputenv(name_, *v) : qunsetenv(name_); }
    const char *name_;
    std::optional<QByteArray> old_;
};

struct CaseName {
    template <class P> std::string operator()(const ::testing::TestParamInfo<P> &p) const {
        return p.param.what;
    }
};

class RegistryFixture : public ::testing::Test {
protected:
    QString folder() const { return dir_.path(); }
    QString hivePath(const char *name = "HKCU.reg") const { return dir_.filePath(QLatin1String(name)); }
    void putHive(const QByteArray &text, const char *name = "HKCU.reg") const {
        QFile f(hivePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QByteArray hive(const char *name = "HKCU.reg") const {
        QFile f(hivePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private:
    QTemporaryDir dir_;
    ScopedEnv env_{"SONVALE_REGISTRY_DIR", QFile::encodeName(dir_.path())};
};
