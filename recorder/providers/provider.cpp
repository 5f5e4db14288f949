#include "recorder/providers/provider.h"
#include "recorder/providers/skip_errors.h"

namespace providers {

clsProvider::clsProvider(ProviderContext &ctx, SourceProvider) : ctx_(ctx) {
    ctx_.media.LiveSongData.Clear();
    ctx_.media.RecordedSongData.Clear();
    ctx_.level.PauseDetectionMode = engine::PauseDetect;
    ctx_.flags.SwitchCaptureToFileOn();
}

clsProvider::clsProvider(ProviderContext &ctx) : clsProvider(ctx, SourceProvider{}) {
    engine::MediaData &m = ctx_.media;
    m.SourceName = engine::kNoStationData;
    m.MixerSection = engine::kMixerSectionPrefix;
    SkipErrors([&] { ctx_.host.LoadSourceSettings(m.SourceName); });
    if (m.MixerAutoUpdate) SkipErrors([&] { ctx_.host.LoadMixerSection(); });
}

} // namespace providers
