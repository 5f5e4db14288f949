#pragma once
// The offline encoder's command line: every argument is one file to encode.
#include <QStringList>

namespace dov {

// The arguments (after the program's name) as absolute paths, in their order; an empty
// argument stays empty (the job skips it).
QStringList ParseCommandLine(const QStringList &arguments);

} // namespace dov
