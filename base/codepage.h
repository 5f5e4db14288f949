#pragma once
// Windows-1252, the single-byte code page that stands for the system's ANSI code page where
// characters are reduced to single bytes (Chr, Asc, the page-text decoder).
#include <QChar>

namespace vb {

// The character of a byte 0..255.
QChar CharOfAnsiByte(int code);
// The byte of a character; -1 when the code page lacks it.
int AnsiByteOfChar(QChar c);

} // namespace vb
