#include "recorder/providers/new_source_rule.h"
#include "recorder/providers/tests/recording_host.h"

#include <gtest/gtest.h>

using namespace providers;
using providers::testing::ProviderWorld;

namespace {

struct RuleCase {
    const char *name;
    QStringList known;
    QString source;
    bool mixerAutoUpdate;
    bool failSettings;
    QStringList calls;
};

class NewSourceRule : public ::testing::TestWithParam<RuleCase> {};

} // namespace

TEST_P(NewSourceRule, LoadsKnownSourcesAndAsksAboutNewOnes) {
    const RuleCase &c = GetParam();
    ProviderWorld w;
    for (const QString &k : c.known) w.media.AddKnownSource(k);
    w.media.SourceName = c.source;
    w.media.MixerSection = engine::MixerSectionOf(c.source);
    w.media.MixerAutoUpdate = c.mixerAutoUpdate;
    w.host.failSettings = c.failSettings;

    ApplyNewSourceRule(w.ctx);

    EXPECT_EQ(w.host.calls, c.calls);
    EXPECT_EQ(w.media.KnownSources.Count(), c.known.size()); // the rule never adds a source
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewSourceRule,
    ::testing::Values(RuleCase{"FirstSourceOfAll",
                               {},
                               QStringLiteral("Radio Two"),
                               true,
                               false,
                               {QStringLiteral("LoadSourceSettings(Radio Two)"),
                                QStringLiteral("LoadMixerSection(MixerRadio Two)")}},
                      RuleCase{"KnownInOtherLetterCase",
                               {QStringLiteral("radio two")},
                               QStringLiteral("Radio Two"),
                               false,
                               false,
                               {QStringLiteral("LoadSourceSettings(Radio Two)")}},
                      RuleCase{"NewWhileOthersAreKnown",
                               {QStringLiteral("Radio One")},
                               QStringLiteral("Radio Two"),
                               true,
                               false,
                               {QStringLiteral("ShowProviderDialog")}},
                      RuleCase{"FailingSettingsLoadStillAppliesTheMixer",
                               {QStringLiteral("Windows Media Player")},
                               QStringLiteral("Windows Media Player"),
                               true,
                               true,
                               {QStringLiteral("LoadSourceSettings(Windows Media Player)"),
                                QStringLiteral("LoadMixerSection(MixerWindows Media Player)")}}),
    [](const ::testing::TestParamInfo<RuleCase> &i) { return std::string(i.param.name); });
