#include "web-host/host_language.h"

#include "framework/localizer.h"
#include "platform/ini/ini.h"
#include "platform/shell/folders.h"

#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace webhost {

void ChooseHostLanguage() {
    const QString userIni =
        shell::SpecialFolderPath(shell::CSIDL_APPDATA) + QStringLiteral("/Sonvale/Sonvale.ini");
    QString language =
        ini::GetString(userIni, QStringLiteral("General"), QStringLiteral("Language"), QString());
    // Only a plain file name of the program folder, never a path.
    const bool plain = !language.isEmpty() && !language.contains(u'/') && !language.startsWith(u'.');
    if (!plain || !QFileInfo::exists(fw::LanguageFolder() + u'/' + language + QStringLiteral(".lang")))
        language = QLocale::system().language() == QLocale::German ? QStringLiteral("deutsch")
                                                                   : QStringLiteral("english");
    fw::Language() = language;
    fw::ReleaseLocalizer();
}

QString HostText(const QString &key, const QString &english, const QVariantList &params) {
    if (fw::Localizer().HasCaption(key)) {
        const QString text = fw::FormatMsg(key, params);
        if (!text.isEmpty()) return text;
    }
    QString out = english;
    for (qsizetype i = params.size(); i >= 1; --i)
        out.replace(QLatin1Char('%') + QString::number(i), params[i - 1].toString());
    return out;
}

QString HomepageSite() {
    const QUrl home(fw::FormatMsg(QStringLiteral("homepage")).trimmed());
    if (!home.isValid() || home.host().isEmpty()) return {};
    return home.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
               .toString() +
           u'/';
}

} // namespace webhost
