#pragma once
// Where the suite's two INI files lie: the user INI in the user's configuration folder
// (copied from the program folder's template on the first start) and the fixed INI beside
// the program. The recorder and the offline encoder share them.
#include <QString>

namespace fw {

struct SettingsFiles {
    QString UserIniFile;
    QString FixedIniFile;
};

// productName "Sonvale": <config>/Sonvale/Sonvale.ini and <programFolder>/SonvaleFix.ini.
// The template <programFolder>/Sonvale.ini is copied when the user INI is missing or empty;
// a user INI with content is never replaced.
SettingsFiles LocateSettingsFiles(const QString &programFolder, const QString &productName);

} // namespace fw
