#include "platform/audio/alsa_mixer.h"

#include <alsa/asoundlib.h>

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace audio {

namespace {

enum Kind : std::uint32_t { Volume = 0, Switch = 1, Selector = 2 };

// Control ids: the line (0 = destination, s + 1 = source s) times 4 plus the kind.
std::uint32_t idOf(std::uint32_t line, Kind kind) {
    return line * 4 + kind;
}

class AlsaMixer : public Mixer {
public:
    AlsaMixer(snd_mixer_t *handle, QString name) : handle_(handle), name_(std::move(name)) { scan(); }
    ~AlsaMixer() override { snd_mixer_close(handle_); }

    QString szPname() const override { return name_; }
    int cDestinations() const override { return main_ || selector_ ? 1 : 0; }
    bool GetDestination(int destination, MixerLine *line) override {
        if (destination != 0 || cDestinations() == 0) return false;
        *line = MixerLine{};
        line->dwComponentType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
        line->cConnections = std::uint32_t(items_.size());
        line->cControls = std::uint32_t(destinationControls().size());
        line->szName = QStringLiteral("Capture");
        return true;
    }
    bool GetSource(int destination, int source, MixerLine *line) override {
        if (destination != 0 || source < 0 || source >= int(items_.size())) return false;
        *line = MixerLine{};
        line->dwSource = std::uint32_t(source);
        line->dwLineID = std::uint32_t(source + 1);
        line->dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_LINE;
        line->cControls = itemVolumes_[source] ? 1 : 0;
        line->szName = items_[source];
        return true;
    }
    bool GetLineControls(const MixerLine &line, QList<MixerControl> *controls) override {
        if (line.dwLineID == 0) {
            *controls = destinationControls();
            return true;
        }
        const int s = int(line.dwLineID) - 1;
        if (s < 0 || s >= int(items_.size())) return false;
        controls->clear();
        if (itemVolumes_[s]) *controls << volumeControl(line.dwLineID);
        return true;
    }
    bool GetControlDetails(const MixerControl &c, std::vector<std::int32_t> *values) override {
        snd_mixer_elem_t *e = elementOf(c.dwControlID);
        if (!e) return false;
        switch (c.dwControlID % 4) {
        case Volume: {
            long min = 0, max = 0, v = 0;
            snd_mixer_selem_get_capture_volume_range(e, &min, &max);
            if (max <= min || snd_mixer_selem_get_capture_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &v) < 0)
                return false;
            values->assign(
                1, std::int32_t(std::nearbyint(double(v - min) * MixerVolumeMax / double(max - min))));
            return true;
        }
        case Switch: {
            int on = 1;
            if (snd_mixer_selem_get_capture_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &on) < 0) return false;
            values->assign(1, on ? 0 : 1);
            return true;
        }
        case Selector: {
            unsigned item = 0;
            if (snd_mixer_selem_get_enum_item(e, SND_MIXER_SCHN_FRONT_LEFT, &item) < 0) return false;
            values->assign(items_.size(), 0);
            if (item < values->size()) (*values)[item] = 1;
            return true;
        }
        default:
            return false;
        }
    }
    bool SetControlDetails(const MixerControl &c, const std::vector<std::int32_t> &values) override {
        snd_mixer_elem_t *e = elementOf(c.dwControlID);
        if (!e || values.empty()) return false;
        switch (c.dwControlID % 4) {
        case Volume: {
            long min = 0, max = 0;
            snd_mixer_selem_get_capture_volume_range(e, &min, &max);
            const double share = std::clamp(values[0], 0, MixerVolumeMax) / double(MixerVolumeMax);
            return snd_mixer_selem_set_capture_volume_all(
                       e, min + long(std::nearbyint(share * (max - min)))) >= 0;
        }
        case Switch:
            return snd_mixer_selem_set_capture_switch_all(e, values[0] ? 0 : 1) >= 0;
        case Selector: {
            const auto it = std::find(values.begin(), values.end(), 1);
            if (it == values.end()) return false;
            return snd_mixer_selem_set_enum_item(e, SND_MIXER_SCHN_FRONT_LEFT,
                                                 unsigned(it - values.begin())) >= 0;
        }
        default:
            return false;
        }
    }
    bool GetListText(const MixerControl &c, QList<MixerListText> *items) override {
        if (c.dwControlID != idOf(0, Selector)) return false;
        items->clear();
        for (int i = 0; i < int(items_.size()); ++i) *items << MixerListText{std::uint32_t(i + 1), items_[i]};
        return true;
    }

private:
    void scan() {
        for (snd_mixer_elem_t *e = snd_mixer_first_elem(handle_); e; e = snd_mixer_elem_next(e)) {
            if (!snd_mixer_selem_is_active(e)) continue;
            const QString name = QString::fromUtf8(snd_mixer_selem_get_name(e));
            if (snd_mixer_selem_is_enum_capture(e) && !selector_) selector_ = e;
            if (snd_mixer_selem_has_capture_volume(e)) {
                volumes_ << qMakePair(name, e);
                if (!main_ || name == u"Capture") main_ = e;
            }
        }
        if (!selector_) return;
        const int n = snd_mixer_selem_get_enum_items(selector_);
        for (int i = 0; i < n; ++i) {
            char text[64] = {};
            snd_mixer_selem_get_enum_item_name(selector_, unsigned(i), sizeof text - 1, text);
            items_ << QString::fromUtf8(text);
            snd_mixer_elem_t *own = nullptr;
            for (const auto &v : volumes_)
                if (v.first.compare(items_.last(), Qt::CaseInsensitive) == 0 && v.second != main_)
                    own = v.second;
            itemVolumes_ << own;
        }
    }
    QList<MixerControl> destinationControls() const {
        QList<MixerControl> out;
        if (main_) {
            out << volumeControl(0);
            if (snd_mixer_selem_has_capture_switch(main_)) {
                MixerControl mute;
                mute.dwControlID = idOf(0, Switch);
                mute.dwControlType = MIXERCONTROL_CONTROLTYPE_MUTE;
                mute.lMaximum = 1;
                mute.szName = QStringLiteral("Mute");
                out << mute;
            }
        }
        if (selector_) {
            MixerControl mux;
            mux.dwControlID = idOf(0, Selector);
            mux.dwControlType = MIXERCONTROL_CONTROLTYPE_MUX;
            mux.fdwControl = MIXERCONTROL_CONTROLF_MULTIPLE;
            mux.cMultipleItems = std::uint32_t(items_.size());
            mux.lMaximum = std::max(0, int(items_.size()) - 1);
            mux.szName = QStringLiteral("Input Source");
            out << mux;
        }
        return out;
    }
    static MixerControl volumeControl(std::uint32_t line) {
        MixerControl v;
        v.dwControlID = idOf(line, Volume);
        v.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
        v.lMaximum = MixerVolumeMax;
        v.szName = QStringLiteral("Volume");
        return v;
    }
    snd_mixer_elem_t *elementOf(std::uint32_t id) const {
        const std::uint32_t line = id / 4;
        if (line == 0) return id % 4 == Selector ? selector_ : main_;
        return line <= std::uint32_t(items_.size()) && id % 4 == Volume ? itemVolumes_[line - 1] : nullptr;
    }

    snd_mixer_t *handle_;
    QString name_;
    snd_mixer_elem_t *main_ = nullptr;
    snd_mixer_elem_t *selector_ = nullptr;
    QList<QPair<QString, snd_mixer_elem_t *>> volumes_;
    QStringList items_;
    QList<snd_mixer_elem_t *> itemVolumes_;
};

} // namespace

std::unique_ptr<Mixer> MakeAlsaMixer(const QString &deviceName, const QString &shownName) {
    static const QRegularExpression card(QStringLiteral("^(?:plug)?hw:(\\d+)"));
    const QRegularExpressionMatch m = card.match(deviceName);
    if (!m.hasMatch()) return nullptr;
    const QByteArray ctl = "hw:" + m.captured(1).toUtf8();
    snd_mixer_t *handle = nullptr;
    if (snd_mixer_open(&handle, 0) < 0) return nullptr;
    if (snd_mixer_attach(handle, ctl.constData()) < 0 ||
        snd_mixer_selem_register(handle, nullptr, nullptr) < 0 || snd_mixer_load(handle) < 0) {
        snd_mixer_close(handle);
        return nullptr;
    }
    return std::make_unique<AlsaMixer>(handle, shownName);
}

} // namespace audio
