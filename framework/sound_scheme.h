#pragma once
// The "sound scheme" of the user: the system sounds (the sound server's event sounds),
// silenced while the recorder runs so that no beep ends up in a recording, and put back
// exactly as they were. An already silenced role is left alone; without a sound server
// nothing happens.
namespace fw {

// Remembers the event sounds' state as it is now (keeps what it held when no server answers).
void SaveSoundScheme();
// Mutes the event sounds unless they already are (or nothing was saved).
void DisableSoundScheme();
// Puts back what DisableSoundScheme changed.
void RestoreSoundScheme();

} // namespace fw
