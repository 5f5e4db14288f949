#pragma once
// The folder where the user may install encoders (the common application-data folder
// followed by the recorder's program name) and the process PATH that lets templates call
// them by name.
#include <QString>

namespace encoding {

// The recorder's program name: its encoder folder and its recording folder carry it.
inline constexpr char16_t kRecorderProgramName[] = u"sonvale";

// <common application data>/sonvale, created when missing.
QString EncoderFolder();
// Appends folder to the process's PATH unless it already lists it; true when it changed.
bool AppendToPath(const QString &folder);

// The PATH an encoder job runs with: the folders the presence check looks in, in its order
// (program folder, encoder folder, then pathVariable's folders), each once.
QString JobSearchPath(const QString &programFolder, const QString &encoderFolder,
                      const QString &pathVariable);
// The same for the running program's folders and the process's PATH.
QString JobSearchPath();

} // namespace encoding
