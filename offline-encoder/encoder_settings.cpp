#include "offline-encoder/encoder_settings.h"

#include "framework/app_globals.h"
#include "framework/hardcore_tools.h"
#include "framework/localizer.h"
#include "framework/settings_files.h"
#include "platform/ini/ini.h"
#include "platform/shell/folders.h"

#include <limits>

namespace dov {
namespace {

constexpr int kTextSize = 255; // texts are cut to 254 characters

// An Integer setting: a value outside 16 bits leaves the old one.
void Int16(const QString &ini, const QString &key, int defaultValue, int &into) {
    const int v = ini::GetInt(ini, QStringLiteral("Options"), key, defaultValue);
    if (v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max())
        into = v;
}

} // namespace

void LoadEncoderSettings(EncoderSettings &s, const QString &programFolder, const QString &productName,
                         const std::function<void(bool)> &delTempRead) {
    const fw::SettingsFiles files = fw::LocateSettingsFiles(programFolder, productName);
    s.UserIniFile = files.UserIniFile;
    s.FixedIniFile = files.FixedIniFile;
    s.templates = encoding::LoadEncoderTemplates(s.FixedIniFile);

    const QString &ini = s.UserIniFile;
    const QString options = QStringLiteral("Options");
    auto text = [&](const QString &section, const QString &key, const QString &def) {
        return ini::GetString(ini, section, key, def, kTextSize);
    };
    auto on = [&](const QString &key, int def) { return ini::GetInt(ini, options, key, def) != 0; };
    fw::app().LogToFile = ini::GetInt(ini, QStringLiteral("General"), QStringLiteral("LogToFile"), 1) != 0;
    fw::Language() = text(QStringLiteral("General"), QStringLiteral("Language"), QString());

    auto &paths = fw::app().Paths;
    paths[fw::TempPath] =
        fw::ExpandPlaceholders(text(options, QStringLiteral("TempPath"), QStringLiteral("%Temp%")));
    paths[fw::MusicPath] =
        fw::ExpandPlaceholders(text(options, QStringLiteral("MusicPath"), QStringLiteral("%MyMusic%")));
    if (paths[fw::MusicPath].toLower() == u"%mymusic%")
        paths[fw::MusicPath] = fw::GetSpecialFolder(0, shell::CSIDL_DESKTOP, true, false);
    paths[fw::LogFilePath] = fw::ExpandPlaceholders(
        text(options, QStringLiteral("LogFilePath"), QStringLiteral("%AppData%/") + productName));

    s.UseMusicSubfolder = on(QStringLiteral("UseMusicSubfolder"), 1);
    s.MusicFolderTemplate = text(options, QStringLiteral("MusicFolderTemplate"), QStringLiteral("%Genre%"));
    s.MusicFileTemplate =
        text(options, QStringLiteral("MusicFileTemplate2"), QStringLiteral("%Artist% - %Title%"));
    s.Normalize = on(QStringLiteral("Normalize"), 0);
    if (!s.firstLoadOver) {
        s.DelTemp = on(QStringLiteral("DelTemp"), 1);
        if (delTempRead) delTempRead(s.DelTemp);
    }
    Int16(ini, QStringLiteral("MP3Quality"), 5, s.quality.MP3Quality);
    Int16(ini, QStringLiteral("OggVorbisQuality"), 5, s.quality.OggVorbisQuality);
    Int16(ini, QStringLiteral("WMA44Quality"), 2, s.quality.WMA44Quality);
    Int16(ini, QStringLiteral("WMA48Quality"), 2, s.quality.WMA48Quality);
    Int16(ini, QStringLiteral("Encoder"), 0, s.Encoder);
    s.firstLoadOver = true;
}

} // namespace dov
