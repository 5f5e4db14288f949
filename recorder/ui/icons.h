#pragma once
// The recorder's pictures, drawn at run time: button symbols, the program's icon in its
// three states (idle, recording, waiting for the next song) and the logo.
#include <QIcon>
#include <QPixmap>

namespace rec::icons {

QPixmap RecordSymbol(int size);
QPixmap StopSymbol(int size);
QPixmap SkipArrow(int size, bool enabled);
// state 0 idle, 1 recording, 2 waiting for the next song.
QIcon ProgramIcon(int state);
QPixmap Logo(int height);

} // namespace rec::icons
