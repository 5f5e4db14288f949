#include "wmp-plugin/plugin/registration_script.h"

namespace wmp {

QString RegistryScript() {
    return QStringLiteral(
        R"(# The plug-in's class, its published values (emptied) and its entry for the player.
replace HKCR\CLSID\{4DB2DDEA-226A-4791-9F22-D293B7105258}
  @ sz "Sonvale4WMP Class"
key HKCR\CLSID\{4DB2DDEA-226A-4791-9F22-D293B7105258}\InprocServer32
  @ sz "%MODULE%"
  "ThreadingModel" sz "Apartment"
replace HKCU\Software\Microsoft\MediaPlayer\UIPlugins\{4DB2DDEA-226A-4791-9F22-D293B7105258}
  "Status" sz ""
  "Artist" sz ""
  "Title" sz ""
  "Album" sz ""
  "Genre" sz ""
  "Year" sz ""
  "SubTitle" sz ""
  "Composer" sz ""
  "AlbumArtist" sz ""
  "Conductor" sz ""
  "Writer" sz ""
  "Producer" sz ""
  "Bitrate" sz ""
  "Duration" sz ""
replace HKLM\SOFTWARE\Microsoft\MediaPlayer\UIPlugins\{4DB2DDEA-226A-4791-9F22-D293B7105258}
  "FriendlyName" sz "res://Sonvale4WMP.dll/RT_STRING/#102"
  "Description" sz "res://Sonvale4WMP.dll/RT_STRING/#103"
  "Capabilities" dword 1073741825
)");
}

} // namespace wmp
