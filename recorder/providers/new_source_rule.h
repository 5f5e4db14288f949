#pragma once
// What a provider does once it has set SourceName and MixerSection for a source it found:
// a known source (or the first source of all) loads its settings; a new source while
// others have settings opens the take-over dialog. Failing steps are skipped.
#include "recorder/providers/provider_context.h"

namespace providers {

void ApplyNewSourceRule(ProviderContext &ctx);

} // namespace providers
