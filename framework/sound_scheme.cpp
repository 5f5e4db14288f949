#include "framework/sound_scheme.h"

#include "platform/audio/event_role.h"

#include <optional>

namespace fw {

namespace {

struct SoundSchemeState {
    std::optional<audio::EventRoleEntry> saved;
    bool silenced = false; // DisableSoundScheme changed the server's entry
};

SoundSchemeState &schemeState() {
    static SoundSchemeState s;
    return s;
}

} // namespace

void SaveSoundScheme() {
    if (auto entry = audio::ReadEventRole()) {
        schemeState().saved = std::move(entry);
        schemeState().silenced = false;
    }
}

void DisableSoundScheme() {
    SoundSchemeState &s = schemeState();
    if (!s.saved || (s.saved->present && s.saved->muted)) return;
    audio::EventRoleEntry muted = *s.saved;
    muted.present = true;
    muted.muted = true;
    if (audio::WriteEventRole(muted)) s.silenced = true;
}

void RestoreSoundScheme() {
    SoundSchemeState &s = schemeState();
    if (!s.saved || !s.silenced) return;
    if (audio::WriteEventRole(*s.saved)) s.silenced = false;
}

} // namespace fw
