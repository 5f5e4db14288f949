#include "recorder/providers/provider_wmp.h"

#include "framework/registry_settings.h"
#include "recorder/providers/new_source_rule.h"
#include "recorder/providers/skip_errors.h"

namespace providers {
namespace {

const QString kPlayerDataKey =
    QStringLiteral("Software\\Microsoft\\MediaPlayer\\UIPlugins\\{4DB2DDEA-226A-4791-9F22-D293B7105258}");

} // namespace

clsProviderWMP::clsProviderWMP(ProviderContext &ctx, WindowLookup &windows)
    : clsProvider(ctx, SourceProvider{}), windows_(windows) {
    engine::MediaData &m = ctx_.media;
    m.MixerSection = engine::kMixerSectionPrefix;
    if (!PlayerWindowFound()) return;
    m.SourceName = kMediaPlayerSource;
    m.MixerSection = engine::MixerSectionOf(m.SourceName);
    ApplyNewSourceRule(ctx_);
}

clsProviderWMP::~clsProviderWMP() {
    ctx_.media.LiveSongData.Clear();
}

bool clsProviderWMP::PlayerWindowFound() {
    return windows_.TopLevelWindowExists(QStringLiteral("WMPlayerApp"),
                                         QStringLiteral("Windows Media Player"));
}

bool clsProviderWMP::ReadPlayerData() {
    engine::STATIONANDSONGDATA &live = ctx_.media.LiveSongData;
    bool playing = false;
    SkipErrors([&] {
        live.ClearTexts();
        // One reading of the key: the plug-in writes its values together, so status and
        // fields always belong to the same track.
        const fw::RegValueSnapshot values(reg::Hive::CurrentUser, kPlayerDataKey);
        const auto text = [&](const char *name) {
            return values.Value(QLatin1String(name), QString()).toString();
        };
        if (text("Status") != QLatin1String("Playing")) return;
        live.StationName = text("Genre");
        live.Artist = text("Artist");
        live.Song = text("Title");
        live.Album = text("Album");
        playing = true;
    });
    return playing;
}

void clsProviderWMP::GetStationData() {
    if (!ReadPlayerData() && !PlayerWindowFound()) ctx_.media.SourceName.clear();
}

void clsProviderWMP::GetSongData() {
    ReadPlayerData();
}

} // namespace providers
