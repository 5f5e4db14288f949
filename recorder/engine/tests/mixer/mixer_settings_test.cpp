// The mixer settings walk on fake mixers: key names, the modes, clamping, the snapshot round
// trip and what saving and resetting leave in the user INI.
#include "platform/ini/ini.h"
#include "recorder/engine/mixer_settings.h"
#include "recorder/engine/tests/mixer/fake_mixers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace engine::testing {
namespace {

using namespace audio;

QStringList Names(std::initializer_list<const char *> names) {
    QStringList out;
    for (const char *n : names) out << QLatin1String(n);
    return out;
}

// Mixer 0: a device of its own (destination with volume and mute). Mixer 1: a card with an
// input selector on its recording destination and two source lines with a volume each.
FakeMixers TwoMixers() {
    FakeMixers m;
    FakeMixerState own;
    own.name = QStringLiteral("Line in");
    FakeLine rec;
    rec.lineId = 1;
    rec.controls = {Volume(40000), Mute(0)};
    own.destinations = {rec};
    m.mixers.push_back(own);

    FakeMixerState card;
    card.name = QStringLiteral("Card");
    FakeLine dst;
    dst.lineId = 10;
    dst.controls = {Selector({11, 12}, 1)};
    FakeLine a, b;
    a.lineId = 11;
    a.componentType = MIXERLINE_COMPONENTTYPE_SRC_LINE;
    a.controls = {Volume(1000)};
    b.lineId = 12;
    b.componentType = MIXERLINE_COMPONENTTYPE_SRC_LINE;
    b.controls = {Volume(2000), Mute(1)};
    dst.sources = {a, b};
    card.destinations = {dst};
    m.mixers.push_back(card);
    return m;
}

class MixerSettings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ini = dir.filePath(QStringLiteral("Sonvale.ini"));
        media.MixerSection = QStringLiteral("MixerRadio One");
    }
    void Write(const QByteArray &text) {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QStringList Keys(const QString &section) const { return ini::KeyNames(ini, section); }
    QString Value(const QString &section, const QString &key) const {
        return ini::GetString(ini, section, key, QStringLiteral("<missing>"));
    }
    std::int32_t &V(int mixer, int d, int s, int c) {
        FakeLine &line =
            s < 0 ? mixers.mixers[mixer].destinations[d] : mixers.mixers[mixer].destinations[d].sources[s];
        return line.controls[c].value;
    }

    QTemporaryDir dir;
    QString ini;
    MediaData media;
    FakeMixers mixers = TwoMixers();
    modMixer mixer{mixers, ini, media};
};

TEST(MixerKeys, IndicesHaveAtLeastTwoDigits) {
    EXPECT_EQ(MixerKey(0, 0, 1), QStringLiteral("C000001"));
    EXPECT_EQ(MixerKey(0, 0, 1, 2), QStringLiteral("C00000102"));
    EXPECT_EQ(MixerKey(1, 0, 12), QStringLiteral("C010012"));
    EXPECT_EQ(MixerKey(0, 0, 123), QStringLiteral("C0000123"));
    EXPECT_TRUE(IsMixerKey(QStringLiteral("C00000102")));
    for (const char *other : {"LevelMultiplier", "C", "C12", "InputDevice", "CX00000"})
        EXPECT_FALSE(IsMixerKey(QLatin1String(other))) << other;
}

TEST_F(MixerSettings, SaveWritesEveryControlInWalkOrderAfterTheKeptMultiplier) {
    Write("[MixerRadio One]\r\nC999999=5\r\nOther=x\r\nLevelMultiplier=250\r\n[Radio "
          "One]\r\nLengthOfPause=500\r\n");
    mixer.ProcessMixerSettings(MixerSaveSection);
    EXPECT_EQ(Keys(media.MixerSection), (Names({"LevelMultiplier", "C000000", "C000001", "C010000",
                                                "C01000000", "C01000100", "C01000101"})));
    EXPECT_EQ(Value(media.MixerSection, QStringLiteral("LevelMultiplier")), QStringLiteral("250"));
    EXPECT_EQ(Value(media.MixerSection, QStringLiteral("C000000")), QStringLiteral("40000"));
    EXPECT_EQ(Value(media.MixerSection, QStringLiteral("C010000")), QStringLiteral("1")); // selected item
    EXPECT_EQ(Value(media.MixerSection, QStringLiteral("C01000101")), QStringLiteral("1"));
    EXPECT_EQ(Value(QStringLiteral("Radio One"), QStringLiteral("LengthOfPause")), QStringLiteral("500"));
    EXPECT_EQ(mixers.opens, 2);
    EXPECT_EQ(mixers.closes, 2);
}

TEST_F(MixerSettings, SaveWithoutAMultiplierWritesNone) {
    mixer.ProcessMixerSettings(MixerSaveSection);
    EXPECT_FALSE(Keys(media.MixerSection).contains(QStringLiteral("LevelMultiplier")));
    EXPECT_EQ(Keys(media.MixerSection).size(), 6);
}

TEST_F(MixerSettings, ResetOfASourceDeletesItsWholeSection) {
    Write("[MixerRadio One]\r\nLevelMultiplier=250\r\nC000000=3\r\n[Mixer]\r\nAutoUpdate=1\r\n");
    mixer.ProcessMixerSettings(MixerDeleteSection);
    EXPECT_FALSE(ini::SectionNames(ini).contains(media.MixerSection));
    EXPECT_EQ(Value(QStringLiteral("Mixer"), QStringLiteral("AutoUpdate")), QStringLiteral("1"));
    EXPECT_EQ(mixers.opens, 0);
}

TEST_F(MixerSettings, WithoutASourceSaveAndResetKeepTheDeviceSettingsOfMixer) {
    media.MixerSection = QStringLiteral("Mixer");
    Write("[Mixer]\r\nAutoUpdate=1\r\nInputDevice=2\r\nInputDeviceNames=A;B;\r\nSPDIF48kHz=0\r\n"
          "LevelMultiplier=300\r\nC000000=7\r\nC050000=9\r\n");
    const QStringList own = Names({"AutoUpdate", "InputDevice", "InputDeviceNames", "SPDIF48kHz"});
    mixer.ProcessMixerSettings(MixerSaveSection);
    EXPECT_EQ(Keys(QStringLiteral("Mixer")).mid(0, 5), own + Names({"LevelMultiplier"}));
    EXPECT_EQ(Value(QStringLiteral("Mixer"), QStringLiteral("C000000")), QStringLiteral("40000"));
    EXPECT_EQ(Value(QStringLiteral("Mixer"), QStringLiteral("C050000")), QStringLiteral("<missing>"));
    EXPECT_EQ(Value(QStringLiteral("Mixer"), QStringLiteral("InputDeviceNames")), QStringLiteral("A;B;"));

    mixer.ProcessMixerSettings(MixerDeleteSection);
    EXPECT_EQ(Keys(QStringLiteral("Mixer")), own);
}

TEST_F(MixerSettings, LoadClampsToTheBoundsSkipsWhatIsNoNumberAndSetsOnlyWhatDiffers) {
    Write("[MixerRadio One]\r\nC000000=70000\r\nC000001=x1\r\nC010000=0\r\nC01000000=1000\r\n"
          "C01000100=-5\r\nC01000101=\r\n");
    mixer.ProcessMixerSettings(MixerLoadSection);
    EXPECT_EQ(V(0, 0, -1, 0), 65535);
    EXPECT_EQ(V(0, 0, -1, 1), 0); // not a number: left alone
    EXPECT_EQ(V(1, 0, -1, 0), 0); // the selector now selects item 0
    EXPECT_EQ(V(1, 0, 1, 0), 0);  // below the bounds: the minimum
    EXPECT_EQ(V(1, 0, 1, 1), 1);  // empty: left alone
    EXPECT_EQ(mixers.mixers[0].sets, 1);
    EXPECT_EQ(mixers.mixers[1].sets, 2); // C01000000 already held 1000
    EXPECT_EQ(mixers.closes, mixers.opens);
}

TEST_F(MixerSettings, ASectionWithoutControlKeysOpensNoMixer) {
    Write("[MixerRadio One]\r\nLevelMultiplier=250\r\n");
    mixer.ProcessMixerSettings(MixerLoadSection);
    EXPECT_EQ(mixers.opens, 0);
}

TEST_F(MixerSettings, SnapshotRoundTripAndADeviceAddedSinceIsLeftAlone) {
    mixer.ProcessMixerSettings(MixerTakeSnapshot);
    EXPECT_EQ(mixer.MixerSnapshot().size(), 6);
    V(0, 0, -1, 0) = 123;
    V(1, 0, -1, 0) = 0;
    V(1, 0, 1, 1) = 0;
    FakeMixerState added;
    FakeLine rec;
    rec.lineId = 99;
    rec.controls = {Volume(5)};
    added.destinations = {rec};
    mixers.mixers.insert(mixers.mixers.begin(), added); // now mixer 0: its keys are new
    mixer.ProcessMixerSettings(MixerRestoreSnapshot);
    // Mixer 0 (new) got mixer 0's old values where they fit; the rest went back by key.
    EXPECT_EQ(mixers.mixers[0].destinations[0].controls[0].value, 40000);
    EXPECT_EQ(mixers.opens, 3 + 2);
    EXPECT_EQ(mixers.closes, mixers.opens);

    mixers.mixers.erase(mixers.mixers.begin());
    mixer.ProcessMixerSettings(MixerRestoreSnapshot);
    EXPECT_EQ(V(0, 0, -1, 0), 40000);
    EXPECT_EQ(V(1, 0, -1, 0), 1);
    EXPECT_EQ(V(1, 0, 1, 1), 1);
}

TEST_F(MixerSettings, AMixerThatCannotBeOpenedIsSkippedAndKeepsItsNumber) {
    mixers.mixers[0].openable = false;
    mixer.ProcessMixerSettings(MixerSaveSection);
    EXPECT_EQ(Keys(media.MixerSection), (Names({"C010000", "C01000000", "C01000100", "C01000101"})));
}

TEST_F(MixerSettings, TypeAddressedOperationsOnALine) {
    auto card = mixers.mixerOpen(1);
    MixerLine dst;
    ASSERT_TRUE(card->GetDestination(0, &dst));
    const QString none;
    EXPECT_EQ(mixer.ProcessLineControls(*card, dst, none, MixerGetControl, MIXERCONTROL_CONTROLTYPE_MUX), 1);
    EXPECT_EQ(mixer.ProcessLineControls(*card, dst, none, MixerFindMuxItem, MIXERCONTROL_CONTROLTYPE_MUX, 12),
              1);
    EXPECT_EQ(mixer.ProcessLineControls(*card, dst, none, MixerFindMuxItem, MIXERCONTROL_CONTROLTYPE_MUX, 13),
              -1);
    EXPECT_EQ(mixer.ProcessLineControls(*card, dst, none, MixerGetMuxLine, MIXERCONTROL_CONTROLTYPE_MUX, 0),
              11);
    EXPECT_EQ(mixer.ProcessLineControls(*card, dst, none, MixerGetMuxLine, MIXERCONTROL_CONTROLTYPE_MUX, 2),
              -1);
    // No control of the type on the line.
    EXPECT_EQ(mixer.ProcessLineControls(*card, dst, none, MixerGetControl, MIXERCONTROL_CONTROLTYPE_VOLUME),
              -1);
    EXPECT_EQ(mixer.ProcessLineControls(*card, dst, none, MixerSetControl, MIXERCONTROL_CONTROLTYPE_MUX, 0),
              -1);
    EXPECT_EQ(V(1, 0, -1, 0), 0);
    // Nothing selected reads as the number of items.
    V(1, 0, -1, 0) = 7;
    EXPECT_EQ(mixer.ProcessLineControls(*card, dst, none, MixerGetControl, MIXERCONTROL_CONTROLTYPE_MUX), 2);
    // A line without controls gives 0 in every mode.
    MixerLine bare = dst;
    bare.cControls = 0;
    for (MixerSettingsMode mode : {MixerTakeSnapshot, MixerSaveSection, MixerSetControl, MixerGetControl})
        EXPECT_EQ(mixer.ProcessLineControls(*card, bare, none, mode, MIXERCONTROL_CONTROLTYPE_MUX), 0);
}

} // namespace
} // namespace engine::testing
