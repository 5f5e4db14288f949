#pragma once
// The library's registry script. The res:// addresses it registers name the texts
// "Sonvale4WMP Plugin" (102) and "Sonvale4WMP 1.0" (103), which nothing here resolves.
#include <QString>

namespace wmp {

QString RegistryScript();

} // namespace wmp
