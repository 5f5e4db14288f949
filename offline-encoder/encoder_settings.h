#pragma once
// The offline encoder's settings: none of its own. It reads the recorder's fixed INI and user
// INI (the "Sonvale" files) into the same values the recorder names and encodes with, at
// start and again at every job, and never writes a key.
#include "recorder/encoding/encoder_templates.h"

#include <QString>
#include <functional>

namespace dov {

struct EncoderSettings {
    QString UserIniFile;
    QString FixedIniFile;
    encoding::EncoderTemplates templates; // EncodeCommands, NormalizeCommand, the lists
    int Encoder = 0;
    encoding::QualityChoice quality{0, 0, 0, 0};
    bool UseMusicSubfolder = false;
    QString MusicFolderTemplate;
    QString MusicFileTemplate; // [Options] MusicFileTemplate2
    bool Normalize = false;
    // Read at the first load only; afterwards it follows the window's check box.
    bool DelTemp = false;
    bool firstLoadOver = false;
    // The working folders, the log switch and the language go to the framework's globals.
};

// Reads both files into s (and fw::app().Paths, LogToFile, fw::Language()). The user INI is
// prepared as the recorder prepares it (its folder created, the program folder's template
// copied when it is missing or empty). A key that cannot be read, or a 16-bit number out of
// range, leaves its value as it was. At the first call delTempRead gets the DelTemp read.
void LoadEncoderSettings(EncoderSettings &s, const QString &programFolder, const QString &productName,
                         const std::function<void(bool)> &delTempRead = {});

} // namespace dov
