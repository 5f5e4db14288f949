#pragma once
// A temporary folder holding one INI file whose bytes a test sets and inspects.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <string>

// Names table-driven cases after their "what" field.
struct CaseName {
    template <class P> std::string operator()(const ::testing::TestParamInfo<P> &p) const {
        return p.param.what;
    }
};

class IniFixture : public ::testing::Test {
protected:
    QString path() const { return dir_.filePath(QStringLiteral("test.ini")); }
    QString folder() const { return dir_.path(); }

    void put(const QByteArray &bytes) const {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray bytes() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private:
    QTemporaryDir dir_;
};
