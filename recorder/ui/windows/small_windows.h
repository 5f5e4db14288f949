#pragma once
// The two small control windows as the main window and the engine reach them: the loaded
// instances (nullptr while not loaded) and the states frmMain copies onto them.
#include <QString>

namespace rec {

class frmQuickButtons;
class frmCoverButtons;

frmQuickButtons *LoadedQuickButtons();
frmCoverButtons *LoadedCoverButtons();

// Record/Stop caption and picture, Skip's enabled state, and the current title.
void ShowRecordButtonOnSmallWindows(const QString &caption, bool recording);
void ShowSkipOnSmallWindows(bool enabled);
void ShowTitleOnSmallWindows(const QString &quickButtonsCaption, const QString &artist, const QString &song);

} // namespace rec
