#pragma once
// The sound server's remembered settings for event sounds (the stream role "event", which
// desktops show as "System sounds"): the entry of its stream-restore database, read and
// written whole so that it can be put back exactly as it was.
#include <QByteArray>

#include <optional>
#include <vector>

namespace audio {

struct EventRoleEntry {
    bool present = false; // the database holds an entry for the role
    bool muted = false;
    QByteArray device;                    // "" = any
    std::vector<unsigned char> positions; // channel map (empty: no volume kept)
    std::vector<unsigned int> volumes;    // one per channel
    bool operator==(const EventRoleEntry &o) const = default;
};

// The entry as the server holds it now; nullopt when no sound server answers.
std::optional<EventRoleEntry> ReadEventRole(int timeoutMs = 2000);
// Replaces the entry (applied to playing event streams at once); an entry that is not
// present is removed. False when no sound server took it.
bool WriteEventRole(const EventRoleEntry &entry, int timeoutMs = 2000);

} // namespace audio
