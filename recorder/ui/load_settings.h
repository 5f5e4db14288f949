#pragma once
// LoadSettings: reads the user INI, the fixed INI and the registry dates once at start into
// the settings globals and the main window's controls. Setting a control raises its
// handler when the value changes, which stores the value again; the order of the steps is
// therefore part of the result (the stored encoder is selected after the quality lists).
// A step that fails is skipped.
#include <QString>

namespace rec {

class frmMain;

void LoadSettings(frmMain &form, const QString &programFolder, const QString &productName);

} // namespace rec
