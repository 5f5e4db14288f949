#include "web-host/host_language.h"

#include "framework/localizer.h"
#include "framework/log.h"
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
    // Texts are filled one placeholder after another, so a "%3" inside a value (a page address
    // holds "%3D") would be filled too: the values' own percent signs are held out meanwhile.
    constexpr QChar kHeldPercent(0xE000);
    QVariantList held;
    for (const QVariant &p : params)
        held << (p.typeId() == QMetaType::QString ? QVariant(p.toString().replace(u'%', kHeldPercent)) : p);
    QString text = fw::Localizer().HasCaption(key) ? fw::FormatMsg(key, held) : QString();
    if (text.isEmpty()) text = fw::FormatText(english, held);
    return text.replace(kHeldPercent, u'%');
}

QString HomepageSite() {
    const QUrl home(fw::FormatMsg(QStringLiteral("homepage")).trimmed());
    if (!home.isValid() || home.host().isEmpty()) return {};
    return home.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
               .toString() +
           u'/';
}

} // namespace webhost
