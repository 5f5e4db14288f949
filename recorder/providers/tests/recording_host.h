#pragma once
// A provider host that records the calls the providers make, in order.
#include "recorder/providers/provider_context.h"

#include <QStringList>
#include <stdexcept>

namespace providers::testing {

class RecordingHost : public ProviderHost {
public:
    void LoadSourceSettings(const QString &source) override {
        calls << QStringLiteral("LoadSourceSettings(%1)").arg(source);
        if (failSettings) throw std::runtime_error("settings");
    }
    void LoadMixerSection() override {
        calls << QStringLiteral("LoadMixerSection(%1)").arg(media ? media->MixerSection : QString());
    }
    void ShowProviderDialog() override { calls << QStringLiteral("ShowProviderDialog"); }

    QStringList calls;
    bool failSettings = false;
    const engine::MediaData *media = nullptr; // to show which section the mixer load used
};

// The globals and host one provider test needs.
struct ProviderWorld {
    ProviderWorld() { host.media = &media; }
    engine::MediaData media;
    engine::LevelState level;
    engine::RecordingFlags flags;
    RecordingHost host;
    ProviderContext ctx{media, level, flags, host};
};

} // namespace providers::testing
