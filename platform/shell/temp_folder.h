#pragma once
// The user's own temporary folder (what %Temp% is on the original platform: per user) and
// the private folders the programs keep temporary recordings in.
#include <QString>

namespace shell {

// $TMPDIR when set, else $XDG_CACHE_HOME/Sonvale, else ~/.cache/Sonvale; a folder made here is
// made with mode 0700. Never a folder that other users share.
QString UserTempFolder();

// Makes folder with mode 0700 (its parents as usual) when missing; a folder that exists is left
// as it is. False when it is not there afterwards.
bool MakePrivateFolder(const QString &folder);

// Makes folder (mode 0700, its parents as usual) when missing. "" when it is a folder of this
// user that no one else (group or others) may write to; else the reason it must not be used.
QString PrivateFolderProblem(const QString &folder);

} // namespace shell
