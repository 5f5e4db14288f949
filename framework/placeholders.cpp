#include "framework/hardcore_tools.h"

#include "base/clock.h"
#include "base/text.h"
#include "framework/locale_formats.h"
#include "framework/registry_settings.h"
#include "platform/shell/folders.h"
#include "platform/shell/temp_folder.h"

#include <QDir>
#include <QProcessEnvironment>

#include <functional>

namespace fw {
namespace {

QString TwoDigits(int v) {
    return QStringLiteral("%1").arg(v % 100, 2, 10, QLatin1Char('0'));
}

QString UserProfilePath() {
    return qEnvironmentVariable("HOME");
}

// A process variable by name: the exact name first, then any spelling of it, as names are
// matched without regard to case where these settings come from.
bool LookupVariable(const QProcessEnvironment &env, const QString &name, QString *value) {
    // The temporary folder is always the user's own: a TEMP or TMP left in the environment
    // may name a folder other users share.
    if (name.compare(QLatin1String("TEMP"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("TMP"), Qt::CaseInsensitive) == 0) {
        *value = shell::UserTempFolder();
        return true;
    }
    if (env.contains(name)) {
        *value = env.value(name);
        return true;
    }
    const QStringList keys = env.keys();
    for (const QString &k : keys) {
        if (k.compare(name, Qt::CaseInsensitive) == 0) {
            *value = env.value(k);
            return true;
        }
    }
    if (name.compare(QLatin1String("USERPROFILE"), Qt::CaseInsensitive) == 0) {
        *value = UserProfilePath();
        return true;
    }
    return false;
}

// %NAME% references; an unknown name stays as written and its closing "%" may open the next.
QString ExpandEnvironmentStrings(const QString &src) {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString out;
    qsizetype i = 0;
    while (i < src.size()) {
        if (src[i] != u'%') {
            out.append(src[i++]);
            continue;
        }
        const qsizetype close = src.indexOf(u'%', i + 1);
        if (close < 0) {
            out.append(QStringView(src).mid(i));
            break;
        }
        const QString name = src.mid(i + 1, close - i - 1);
        QString value;
        if (!name.isEmpty() && LookupVariable(env, name, &value)) {
            out.append(value);
            i = close + 1;
        } else {
            out.append(QStringView(src).mid(i, close - i));
            i = close;
        }
    }
    return out;
}

// One pass, non-overlapping, after the first character (a network path keeps its "//").
QString CollapseDoubledSlashes(const QString &s) {
    if (s.isEmpty()) return s;
    return s.left(1) + s.mid(1).replace(QStringLiteral("//"), QStringLiteral("/"));
}

QString SpecialFolder(int csidl) {
    return GetSpecialFolder(0, csidl, true, false);
}

QString EnvironmentRegValue(const QString &name, const QString &def) {
    return ReadRegValue(Hive::CurrentUser, QStringLiteral("Environment"), name, def).toString();
}

} // namespace

QString ExpandPlaceholders(const QString &text) {
    QString s = vb::Trim(text);
    // One reading of the clock, so the date and time placeholders agree with each other.
    const QDateTime now = base::clock().now();
    const QDate date = now.date();
    const QTime time = now.time();

    const struct {
        const char16_t *placeholder;
        std::function<QString()> value;
    } table[] = {
        {u"%Temp%", [] { return EnvironmentRegValue(QStringLiteral("Temp"), QStringLiteral("%Temp%")); }},
        {u"%Tmp%", [] { return EnvironmentRegValue(QStringLiteral("Tmp"), QStringLiteral("%Tmp%")); }},
        {u"%AppData%", [] { return SpecialFolder(shell::CSIDL_APPDATA); }},
        {u"%MyDocuments%", [] { return SpecialFolder(shell::CSIDL_PERSONAL); }},
        {u"%MyMusic%", [] { return SpecialFolder(shell::CSIDL_MYMUSIC); }},
        {u"%MyPictures%", [] { return SpecialFolder(shell::CSIDL_MYPICTURES); }},
        {u"%MyVideo%", [] { return SpecialFolder(shell::CSIDL_MYVIDEO); }},
        {u"%AppDir%", [] { return shell::ProgramFolder(); }},
        {u"%Now%", [&] { return DateTimeText(now); }},
        {u"%Date%", [&] { return ShortDateText(date); }},
        {u"%Day%", [&] { return TwoDigits(date.day()); }},
        {u"%Month%", [&] { return TwoDigits(date.month()); }},
        {u"%Year%", [&] { return QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')); }},
        {u"%Year2%", [&] { return TwoDigits(date.year()); }},
        {u"%Time%", [&] { return LongTimeText(time); }},
        {u"%Hour%", [&] { return TwoDigits(time.hour()); }},
        {u"%Min%", [&] { return TwoDigits(time.minute()); }},
        {u"%Sec%", [&] { return TwoDigits(time.second()); }},
        {u"%UserProfileName%", [] { return GetPathPart(UserProfilePath(), NameWithoutExtension); }},
    };
    // A value is looked up only when its placeholder occurs, so unused folders are not created.
    for (const auto &row : table) {
        const QString ph = QString::fromUtf16(row.placeholder);
        if (s.contains(ph, Qt::CaseInsensitive)) s.replace(ph, row.value(), Qt::CaseInsensitive);
    }
    s.replace(QStringLiteral("%LF%"), QStringLiteral("\r\n"), Qt::CaseInsensitive);
    s = ExpandEnvironmentStrings(StripNull(s));
    return CollapseDoubledSlashes(s);
}

} // namespace fw
