#pragma once
// The registrar: runs a declarative registry script to register or unregister a library.
//
// The script is a list of blocks. A block opens with "replace <hive>\<key>" or
// "key <hive>\<key>" (hive: HKCR, HKCU, HKLM, HKU or their long names) and holds value lines
// in the hive files' form ('@ sz "text"', '"Name" dword 1'). Blank lines and lines starting
// with "#" are skipped. Registration writes the blocks in order, each in one write; a
// "replace" key is first deleted with all its content. Unregistration deletes the "replace"
// keys only; parent keys are never deleted. Every "%NAME%" of the replacements is replaced
// in key paths and in value texts after the script was read, so a path with quotes or
// backslashes stays one value.
#include "platform/com/hresult.h"

#include <QMap>
#include <QString>

namespace com {

enum class RegistrarAction { Register, Unregister };

// S_OK when every block was written (or deleted); E_INVALIDARG for a script that cannot be
// read (nothing is written then); E_ACCESSDENIED when a block cannot be written (the blocks
// before it stay written).
HRESULT RunRegistryScript(const QString &script, const QMap<QString, QString> &replacements,
                          RegistrarAction action);

} // namespace com
