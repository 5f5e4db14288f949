#include "framework/hardcore_tools.h"

#include <QRegularExpression>
#include <QStringEncoder>

#include <sys/utsname.h>

namespace fw {
namespace {

// One byte per character in Windows-1252; characters it lacks become "?".
QByteArray SingleByteForm(const QString &text) {
    QStringEncoder enc("windows-1252");
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() < 0x80 || !enc.isValid()) {
            out.append(c.unicode() < 0x100 ? char(c.unicode()) : '?');
            continue;
        }
        const QByteArray b = enc.encode(QStringView(&c, 1));
        out.append(b.size() == 1 && b[0] != '\x1a' ? b[0] : '?');
    }
    return out;
}

} // namespace

bool IsNT() {
    return true;
}

bool IsVista() {
    return IsNT();
}

QString GetOSVersion(const QString &delimiter) {
    struct utsname u;
    if (::uname(&u) != 0) return QString();
    static const QRegularExpression re(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(u.release));
    const int major = m.captured(1).toInt();
    const int minor = m.captured(2).toInt();
    const int build = m.captured(3).toInt() & 0xFFFF;
    return QStringList{QStringLiteral("LX"), QString::number(major), QString::number(minor),
                       QString::number(build)}
        .join(delimiter);
}

QString StripNull(const QString &text) {
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

void CopyStringToBytes(QByteArray &bytes, QString &text) {
    if (IsArrayEmpty(bytes)) {
        bytes = SingleByteForm(text);
        return;
    }
    const qsizetype n = bytes.size();
    if (text.size() < n) text.append(QString(n - text.size(), QChar(0)));
    const QByteArray src = SingleByteForm(text);
    for (qsizetype i = 0; i < n; ++i) bytes[i] = i < src.size() ? src[i] : '\0';
}

} // namespace fw
