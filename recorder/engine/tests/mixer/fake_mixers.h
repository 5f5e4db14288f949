#pragma once
// Mixers for tests: lines and controls as a table says, values kept in memory, and a count of
// the mixers opened, closed and the values set.
#include "recorder/engine/mixer_devices.h"

#include <QList>
#include <map>
#include <memory>

namespace engine::testing {

struct FakeControl {
    std::uint32_t type = audio::MIXERCONTROL_CONTROLTYPE_VOLUME;
    std::int32_t min = 0, max = 65535;
    std::int32_t value = 0;         // or the selected item of an input selector
    std::uint32_t items = 0;        // input selector: number of items
    QList<std::uint32_t> itemLines; // input selector: the line id of each item
};

inline FakeControl Volume(std::int32_t v) {
    FakeControl c;
    c.value = v;
    return c;
}
inline FakeControl Mute(std::int32_t v) {
    FakeControl c;
    c.type = audio::MIXERCONTROL_CONTROLTYPE_MUTE;
    c.max = 1;
    c.value = v;
    return c;
}
// An input selector whose items stand for lines; selected: the item selected.
inline FakeControl Selector(QList<std::uint32_t> lines, std::int32_t selected) {
    FakeControl c;
    c.type = audio::MIXERCONTROL_CONTROLTYPE_MUX;
    c.items = std::uint32_t(lines.size());
    c.max = std::int32_t(lines.size()) - 1;
    c.value = selected;
    c.itemLines = std::move(lines);
    return c;
}

struct FakeLine {
    QString name;
    std::uint32_t lineId = 0;
    std::uint32_t componentType = audio::MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
    QList<FakeControl> controls;
    QList<FakeLine> sources;
};

struct FakeMixerState {
    QString name;
    QList<FakeLine> destinations;
    bool openable = true;
    int sets = 0;
    // The control with id: line index in walk order times 100 plus control index.
    FakeControl *control(std::uint32_t id) {
        int n = 0;
        for (FakeLine &d : destinations) {
            if (n++ == int(id / 100))
                return id % 100 < std::uint32_t(d.controls.size()) ? &d.controls[id % 100] : nullptr;
            for (FakeLine &s : d.sources)
                if (n++ == int(id / 100))
                    return id % 100 < std::uint32_t(s.controls.size()) ? &s.controls[id % 100] : nullptr;
        }
        return nullptr;
    }
    int lineIndex(int d, int s) const {
        int n = 0;
        for (int i = 0; i < destinations.size(); ++i) {
            if (i == d && s < 0) return n;
            ++n;
            for (int j = 0; j < destinations[i].sources.size(); ++j, ++n)
                if (i == d && j == s) return n;
        }
        return -1;
    }
};

class FakeMixer : public audio::Mixer {
public:
    FakeMixer(FakeMixerState &state, int &closes) : s_(state), closes_(closes) {}
    ~FakeMixer() override { ++closes_; }
    QString szPname() const override { return s_.name; }
    int cDestinations() const override { return int(s_.destinations.size()); }
    bool GetDestination(int d, audio::MixerLine *line) override {
        if (d < 0 || d >= s_.destinations.size()) return false;
        fill(s_.destinations[d], line, d, 0, s_.lineIndex(d, -1));
        return true;
    }
    bool GetSource(int d, int s, audio::MixerLine *line) override {
        if (d < 0 || d >= s_.destinations.size() || s < 0 || s >= s_.destinations[d].sources.size())
            return false;
        fill(s_.destinations[d].sources[s], line, d, s, s_.lineIndex(d, s));
        return true;
    }
    bool GetLineControls(const audio::MixerLine &line, QList<audio::MixerControl> *controls) override {
        const auto it = index_.find(line.dwLineID);
        if (it == index_.end()) return false;
        const FakeLine &l = *lineAt(it->second);
        controls->clear();
        for (int c = 0; c < l.controls.size(); ++c) {
            audio::MixerControl mc;
            mc.dwControlID = std::uint32_t(it->second * 100 + c);
            mc.dwControlType = l.controls[c].type;
            mc.lMinimum = l.controls[c].min;
            mc.lMaximum = l.controls[c].max;
            if (l.controls[c].items > 0) {
                mc.fdwControl = audio::MIXERCONTROL_CONTROLF_MULTIPLE;
                mc.cMultipleItems = l.controls[c].items;
            }
            *controls << mc;
        }
        return true;
    }
    bool GetControlDetails(const audio::MixerControl &c, std::vector<std::int32_t> *values) override {
        FakeControl *f = s_.control(c.dwControlID);
        if (!f) return false;
        if (f->items == 0) {
            values->assign(1, f->value);
        } else {
            values->assign(f->items, 0);
            if (f->value >= 0 && f->value < std::int32_t(f->items)) (*values)[f->value] = 1;
        }
        return true;
    }
    bool SetControlDetails(const audio::MixerControl &c, const std::vector<std::int32_t> &values) override {
        FakeControl *f = s_.control(c.dwControlID);
        if (!f || values.empty()) return false;
        ++s_.sets;
        if (f->items == 0) {
            f->value = values[0];
        } else {
            f->value = std::int32_t(f->items);
            for (std::size_t i = 0; i < values.size(); ++i)
                if (values[i]) f->value = std::int32_t(i);
        }
        return true;
    }
    bool GetListText(const audio::MixerControl &c, QList<audio::MixerListText> *items) override {
        FakeControl *f = s_.control(c.dwControlID);
        if (!f || f->items == 0) return false;
        items->clear();
        for (std::uint32_t line : f->itemLines) *items << audio::MixerListText{line, QString()};
        return true;
    }

private:
    void fill(const FakeLine &l, audio::MixerLine *line, int d, int s, int index) {
        *line = audio::MixerLine{};
        line->dwDestination = std::uint32_t(d);
        line->dwSource = std::uint32_t(s);
        line->dwLineID = l.lineId;
        line->dwComponentType = l.componentType;
        line->cConnections = std::uint32_t(l.sources.size());
        line->cControls = std::uint32_t(l.controls.size());
        line->szName = l.name;
        index_[l.lineId] = index;
    }
    const FakeLine *lineAt(int index) const {
        int n = 0;
        for (const FakeLine &d : s_.destinations) {
            if (n++ == index) return &d;
            for (const FakeLine &s : d.sources)
                if (n++ == index) return &s;
        }
        return nullptr;
    }
    FakeMixerState &s_;
    int &closes_;
    std::map<std::uint32_t, int> index_;
};

class FakeMixers : public MixerDevices {
public:
    int mixerGetNumDevs() override { return int(mixers.size()); }
    std::unique_ptr<audio::Mixer> mixerOpen(int index) override {
        if (index < 0 || index >= int(mixers.size()) || !mixers[index].openable) return nullptr;
        ++opens;
        return std::make_unique<FakeMixer>(mixers[index], closes);
    }
    std::vector<FakeMixerState> mixers;
    int opens = 0;
    int closes = 0;
};

} // namespace engine::testing
