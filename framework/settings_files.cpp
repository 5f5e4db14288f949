#include "framework/settings_files.h"

#include "framework/hardcore_tools.h"
#include "platform/shell/folders.h"
#include "platform/shell/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fw {

SettingsFiles LocateSettingsFiles(const QString &programFolder, const QString &productName) {
    SettingsFiles f;
    f.FixedIniFile = programFolder + u'/' + productName + QStringLiteral("Fix.ini");
    const QString appData = GetSpecialFolder(0, shell::CSIDL_APPDATA, true, false);
    const QString folder = appData + u'/' + productName;
    f.UserIniFile = folder + u'/' + productName + QStringLiteral(".ini");
    const qint64 size = QFileInfo(f.UserIniFile).size(); // 0 when missing
    // It holds the settings and, by default, the logs.
    shell::MakePrivateFolder(folder);
    if (size == 0) {
        QFile::remove(f.UserIniFile);
        QFile::copy(programFolder + u'/' + productName + QStringLiteral(".ini"), f.UserIniFile);
        QFile(f.UserIniFile).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return f;
}

} // namespace fw
