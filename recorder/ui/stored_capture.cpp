#include "recorder/ui/stored_capture.h"

#include "platform/ini/ini.h"

namespace rec {

// The same keys and defaults the settings loader reads; where they differ from what it ends
// up with, the capture is opened again as usual.
engine::StoredCapture ReadStoredCapture(const QString &userIniFile) {
    const QString Mixer = QStringLiteral("Mixer"), DoNotChange = QStringLiteral("DoNotChange");
    engine::StoredCapture c;
    c.InputDeviceNames = ini::GetString(userIniFile, Mixer, QStringLiteral("InputDeviceNames"), QString(), 255);
    c.InputDevice = ini::GetInt(userIniFile, Mixer, QStringLiteral("InputDevice"), 1);
    c.Use48kHz = ini::GetInt(userIniFile, Mixer, QStringLiteral("SPDIF48kHz"), 0) != 0;
    c.PollRecordingBuffers = ini::GetInt(userIniFile, DoNotChange, QStringLiteral("PollRecordingBuffers"), 0);
    c.RecordingBuffers = ini::GetInt(userIniFile, DoNotChange, QStringLiteral("RecordingBuffers"), 30);
    return c;
}

} // namespace rec
