#include "recorder/providers/new_source_rule.h"
#include "recorder/providers/skip_errors.h"

namespace providers {

void ApplyNewSourceRule(ProviderContext &ctx) {
    engine::MediaData &m = ctx.media;
    bool known = false;
    SkipErrors([&] { known = m.IsKnownSource(m.SourceName); });
    if (known || m.KnownSources.Count() == 0) {
        SkipErrors([&] { ctx.host.LoadSourceSettings(m.SourceName); });
        if (m.MixerAutoUpdate) SkipErrors([&] { ctx.host.LoadMixerSection(); });
    } else {
        SkipErrors([&] { ctx.host.ShowProviderDialog(); });
    }
}

} // namespace providers
