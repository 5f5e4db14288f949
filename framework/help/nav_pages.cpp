#include "framework/help/nav_pages.h"

#include "platform/ini/ini.h"

#include <QDir>
#include <QFileInfo>

namespace fw::help {

namespace {
constexpr int kBuffer = 32767;

int FindBy(const NavList &pages, const QString &text, QString NavEntry::*field) {
    for (int i = 0; i < pages.size(); ++i)
        if ((pages[i].*field).compare(text, Qt::CaseInsensitive) == 0) return i + 1;
    return 0;
}
} // namespace

NavList ReadLocalPages(const QString &navFile) {
    NavList out;
    if (!QFileInfo::exists(navFile)) return out;
    for (const QString &section : ini::SectionNames(navFile, kBuffer))
        for (const QString &key : ini::KeyNames(navFile, section, kBuffer)) {
            if (key.isEmpty()) continue;
            out.append({key, ini::GetString(navFile, section, key, QString(), kBuffer)});
        }
    return out;
}

NavList ParseOnlinePages(const QString &text) {
    NavList out;
    for (const QString &line : text.split(QStringLiteral("\r\n"))) {
        if (line.isEmpty() || line.count(u'=') != 1) continue;
        const qsizetype eq = line.indexOf(u'=');
        out.append({line.left(eq), line.mid(eq + 1)});
    }
    return out;
}

QString ChooseHelpFolder(const QString &programFolder, int majorVersion, const QString &language) {
    const QString major = QString::number(majorVersion);
    const QStringList candidates = {QStringLiteral("HTML") + major, QStringLiteral("Help") + major,
                                    QStringLiteral("HTML"), QStringLiteral("Help")};
    for (const QString &c : candidates) {
        const QString folder = programFolder + u'/' + c + u'/' + language;
        if (!language.isEmpty() && QFileInfo(folder).isDir()) return folder + u'/';
    }
    return programFolder.endsWith(u'/') ? programFolder : programFolder + u'/';
}

int FindNavEntryByName(const NavList &pages, const QString &name) {
    return FindBy(pages, name, &NavEntry::Name);
}

int FindNavEntryByUrl(const NavList &pages, const QString &url) {
    return FindBy(pages, url, &NavEntry::Url);
}

} // namespace fw::help
