#include "recorder/engine/mixer_settings.h"

#include "base/convert.h"
#include "platform/ini/ini.h"

#include <QRegularExpression>
#include <algorithm>

namespace engine {

namespace {

const QString kLevelMultiplier = QStringLiteral("LevelMultiplier");

QString Two(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QString MixerKey(int mixer, int destination, int control) {
    return u'C' + Two(mixer) + Two(destination) + Two(control);
}

QString MixerKey(int mixer, int destination, int source, int control) {
    return u'C' + Two(mixer) + Two(destination) + Two(source) + Two(control);
}

bool IsMixerKey(const QString &key) {
    static const QRegularExpression pattern(QStringLiteral("^C\\d{6,}$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(key).hasMatch();
}

void modMixer::SetMixerControlValue(audio::Mixer &mixer, const audio::MixerControl &control,
                                    std::int32_t value) {
    value = std::max(std::min(value, control.lMaximum), control.lMinimum);
    std::vector<std::int32_t> values;
    if (control.multiple()) {
        values.assign(control.cMultipleItems, 0);
        if (value >= 0 && value < std::int32_t(values.size())) values[value] = 1;
    } else {
        values.assign(1, value);
    }
    mixer.SetControlDetails(control, values);
}

std::int32_t modMixer::GetMixerControlValue(audio::Mixer &mixer, const audio::MixerControl &control) {
    std::vector<std::int32_t> values;
    if (!mixer.GetControlDetails(control, &values) || values.empty()) return 0;
    if (!control.multiple()) return values[0];
    const std::uint32_t n = std::min<std::uint32_t>(control.cMultipleItems, std::uint32_t(values.size()));
    for (std::uint32_t i = 0; i < n; ++i)
        if (values[i] != 0) return std::int32_t(i);
    return std::int32_t(control.cMultipleItems);
}

std::int32_t modMixer::FindMuxItem(audio::Mixer &mixer, const audio::MixerControl &control,
                                   std::int32_t lineId) {
    QList<audio::MixerListText> items;
    if (!mixer.GetListText(control, &items)) return -1;
    for (int i = 0; i < items.size(); ++i)
        if (std::int64_t(items[i].dwParam1) == std::int64_t(lineId)) return i;
    return -1;
}

std::int32_t modMixer::GetMuxItemLineId(audio::Mixer &mixer, const audio::MixerControl &control,
                                        std::int32_t index) {
    QList<audio::MixerListText> items;
    if (!mixer.GetListText(control, &items) || index < 0 || index >= items.size()) return -1;
    return std::int32_t(items[index].dwParam1);
}

std::int32_t modMixer::ProcessLineControls(audio::Mixer &mixer, const audio::MixerLine &line,
                                           const QString &keyPrefix, MixerSettingsMode mode,
                                           std::uint32_t controlType, std::int32_t value) {
    if (line.cControls == 0) return 0;
    QList<audio::MixerControl> controls;
    if (!mixer.GetLineControls(line, &controls)) return 0;
    for (int c = 0; c < controls.size(); ++c) {
        const audio::MixerControl &control = controls[c];
        const QString key = keyPrefix + Two(c);
        switch (mode) {
        case MixerTakeSnapshot:
            snapshot_.insert(key, GetMixerControlValue(mixer, control));
            break;
        case MixerRestoreSnapshot: {
            const auto it = snapshot_.constFind(key);
            // A device added since the snapshot has nothing to go back to.
            if (it != snapshot_.constEnd() && GetMixerControlValue(mixer, control) != *it)
                SetMixerControlValue(mixer, control, *it);
            break;
        }
        case MixerSaveSection:
            ini::WriteString(userIniFile_, media_.MixerSection, key,
                             QString::number(GetMixerControlValue(mixer, control)));
            break;
        case MixerLoadSection: {
            const QString text = ini::GetString(userIniFile_, media_.MixerSection, key, QString(), 100);
            if (text.isEmpty() || !vb::IsNumeric(text, vb::NumLocale::Us)) break;
            const std::int32_t wanted = vb::CLng(vb::CDbl(text, vb::NumLocale::Us));
            const std::int32_t clamped = std::max(std::min(wanted, control.lMaximum), control.lMinimum);
            if (GetMixerControlValue(mixer, control) != clamped) SetMixerControlValue(mixer, control, wanted);
            break;
        }
        case MixerSetControl:
        case MixerGetControl:
        case MixerFindMuxItem:
        case MixerGetMuxLine:
            if (control.dwControlType != controlType) break;
            if (mode == MixerSetControl) {
                SetMixerControlValue(mixer, control, value);
                return -1;
            }
            if (mode == MixerGetControl) return GetMixerControlValue(mixer, control);
            if (mode == MixerFindMuxItem) return FindMuxItem(mixer, control, value);
            return GetMuxItemLineId(mixer, control, value);
        case MixerDeleteSection:
            break;
        }
    }
    return -1;
}

bool modMixer::sectionHasControlKeys() const {
    const QStringList keys = ini::KeyNames(userIniFile_, media_.MixerSection);
    return std::any_of(keys.begin(), keys.end(), IsMixerKey);
}

void modMixer::deleteSection(bool keepLevelMultiplier) {
    const QString &section = media_.MixerSection;
    if (section.compare(kMixerSectionPrefix, Qt::CaseInsensitive) == 0) {
        // [Mixer] also holds the device choice and options: only the control values go.
        for (const QString &key : ini::KeyNames(userIniFile_, section))
            if (IsMixerKey(key) ||
                (!keepLevelMultiplier && key.compare(kLevelMultiplier, Qt::CaseInsensitive) == 0))
                ini::DeleteKey(userIniFile_, section, key);
        return;
    }
    const QString multiplier = ini::GetString(userIniFile_, section, kLevelMultiplier, QString(), 100);
    const bool had = ini::KeyNames(userIniFile_, section).contains(kLevelMultiplier, Qt::CaseInsensitive);
    ini::DeleteSection(userIniFile_, section);
    if (keepLevelMultiplier && had) ini::WriteString(userIniFile_, section, kLevelMultiplier, multiplier);
}

void modMixer::ProcessMixerSettings(MixerSettingsMode mode) {
    if (mode == MixerTakeSnapshot) snapshot_.clear();
    if (mode == MixerSaveSection || mode == MixerDeleteSection) {
        deleteSection(mode == MixerSaveSection);
        if (mode == MixerDeleteSection) return;
    }
    if (mode == MixerLoadSection && !sectionHasControlKeys()) return;
    if (mode != MixerTakeSnapshot && mode != MixerRestoreSnapshot && mode != MixerSaveSection &&
        mode != MixerLoadSection)
        return;
    const int count = devices_.mixerGetNumDevs();
    for (int m = 0; m < count; ++m) {
        const std::unique_ptr<audio::Mixer> mixer = devices_.mixerOpen(m);
        if (!mixer) continue;
        const int destinations = mixer->cDestinations();
        for (int d = 0; d < destinations; ++d) {
            audio::MixerLine line;
            if (!mixer->GetDestination(d, &line)) continue;
            ProcessLineControls(*mixer, line, u'C' + Two(m) + Two(d), mode);
            for (int s = 0; s < int(line.cConnections); ++s) {
                audio::MixerLine source = line;
                source.dwSource = std::uint32_t(s);
                if (!mixer->GetSource(d, s, &source)) continue;
                ProcessLineControls(*mixer, source, u'C' + Two(m) + Two(d) + Two(s), mode);
            }
        }
    }
}

} // namespace engine
