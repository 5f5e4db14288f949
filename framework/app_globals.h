#pragma once
// The program-wide settings the shared helpers read: the three working folders and the
// log switch. Filled by the settings loader at start-up, changed by the folder pickers.
#include <QString>

namespace fw {

enum PathIndex { TempPath = 0, MusicPath = 1, LogFilePath = 2 };

struct AppGlobals {
    QString Paths[3];      // expanded TempPath, MusicPath, LogFilePath
    bool LogToFile = true; // [General] LogToFile
};

AppGlobals &app();

} // namespace fw
