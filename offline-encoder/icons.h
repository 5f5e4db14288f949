#pragma once
// The offline encoder's pictures, drawn at run time: the program icon in the four steps of
// its busy animation (step 2 is also the idle picture) and the logo.
#include <QPixmap>

namespace dov::icons {

// step 0..3: a disc whose highlight turns a quarter further each step.
QPixmap BusyStep(int step, int size);
QPixmap Logo(int height);

} // namespace dov::icons
