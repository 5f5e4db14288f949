#include "platform/audio/event_role.h"

#include "platform/audio/pulse_request.h"

#include <pulse/ext-stream-restore.h>

#include <cstring>

namespace audio {

namespace {

const char kEventRole[] = "sink-input-by-media-role:event";

struct ReadState {
    EventRoleEntry entry;
    bool done = false;
};

void OnEntry(pa_context *, const pa_ext_stream_restore_info *info, int eol, void *user) {
    auto *s = static_cast<ReadState *>(user);
    if (eol != 0 || !info) {
        s->done = true;
        return;
    }
    if (!info->name || std::strcmp(info->name, kEventRole) != 0) return;
    EventRoleEntry &e = s->entry;
    e.present = true;
    e.muted = info->mute != 0;
    e.device = info->device ? QByteArray(info->device) : QByteArray();
    e.positions.clear();
    e.volumes.clear();
    if (info->volume.channels > 0 && info->volume.channels == info->channel_map.channels)
        for (unsigned i = 0; i < info->volume.channels; ++i) {
            e.positions.push_back(static_cast<unsigned char>(info->channel_map.map[i]));
            e.volumes.push_back(info->volume.values[i]);
        }
}

struct WriteState {
    bool done = false;
    bool ok = false;
};

void OnSuccess(pa_context *, int success, void *user) {
    auto *s = static_cast<WriteState *>(user);
    s->ok = success != 0;
    s->done = true;
}

} // namespace

std::optional<EventRoleEntry> ReadEventRole(int timeoutMs) {
    PulseRequest server(timeoutMs);
    if (!server.Ready()) return std::nullopt;
    ReadState state;
    if (!server.Run(pa_ext_stream_restore_read(server.Context(), OnEntry, &state),
                    [&] { return state.done; }))
        return std::nullopt;
    return state.entry;
}

bool WriteEventRole(const EventRoleEntry &entry, int timeoutMs) {
    PulseRequest server(timeoutMs);
    if (!server.Ready()) return false;
    WriteState state;
    pa_operation *op = nullptr;
    if (!entry.present) {
        const char *names[] = {kEventRole, nullptr};
        op = pa_ext_stream_restore_delete(server.Context(), names, OnSuccess, &state);
    } else {
        pa_ext_stream_restore_info info;
        std::memset(&info, 0, sizeof info);
        info.name = kEventRole;
        const unsigned channels = unsigned(qMin(entry.volumes.size(), entry.positions.size()));
        if (channels > 0 && channels <= PA_CHANNELS_MAX) {
            info.channel_map.channels = static_cast<uint8_t>(channels);
            info.volume.channels = static_cast<uint8_t>(channels);
            for (unsigned i = 0; i < channels; ++i) {
                info.channel_map.map[i] = static_cast<pa_channel_position_t>(entry.positions[i]);
                info.volume.values[i] = entry.volumes[i];
            }
        }
        info.device = entry.device.isEmpty() ? nullptr : entry.device.constData();
        info.mute = entry.muted ? 1 : 0;
        op = pa_ext_stream_restore_write(server.Context(), PA_UPDATE_REPLACE, &info, 1, 1, OnSuccess, &state);
    }
    return server.Run(op, [&] { return state.done; }) && state.ok;
}

} // namespace audio
