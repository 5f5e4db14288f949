#pragma once
// The Exec line of a desktop entry, split into its arguments as the session splits them.
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Quoted arguments come back unquoted, with their backslash escapes undone.
inline QStringList ExecOf(const QString &entry) {
    QFile f(entry);
    if (!f.open(QIODevice::ReadOnly)) return {};
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (!line.startsWith(QStringLiteral("Exec="))) continue;
        QStringList args;
        static const QRegularExpression arg(QStringLiteral(R"re("((?:[^"\\]|\\.)*)"|(\S+))re"));
        for (const auto &m : arg.globalMatch(line.mid(5))) {
            QString a = m.captured(1).isNull() ? m.captured(2) : m.captured(1);
            a.replace(QRegularExpression(QStringLiteral(R"(\\(.))")), QStringLiteral("\\1"));
            args << a;
        }
        return args;
    }
    return {};
}
