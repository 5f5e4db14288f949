// The recorder program with a media-data source for tests: the station "Test Radio" plays the
// songs listed in the file SONVALE_TEST_SONG_NAMES ("artist<TAB>title" per line), one song
// for each stretch of sound after a pause, in order. Everything else is the real recorder.
#include "recorder/providers/new_source_rule.h"
#include "recorder/ui/recorder_wiring.h"
#include "recorder/ui/recorder_program.h"

#include <QFile>
#include <QTimer>
#include <memory>

namespace {

class NamedSongsProvider : public providers::clsProvider {
public:
    explicit NamedSongsProvider(providers::ProviderContext &ctx) : clsProvider(ctx, SourceProvider{}) {
        QFile f(qEnvironmentVariable("SONVALE_TEST_SONG_NAMES"));
        if (f.open(QIODevice::ReadOnly))
            for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
                songs_ << line.trimmed().split(u'\t');
        ctx_.media.SourceName = QStringLiteral("Test Radio");
        ctx_.media.MixerSection = engine::MixerSectionOf(ctx_.media.SourceName);
        providers::ApplyNewSourceRule(ctx_);
        // Song starts are the ends of pauses, looked at more often than any pause lasts.
        QObject::connect(&watch_, &QTimer::timeout, &watch_, [this] {
            if (inPause_ && !ctx_.level.InPause) ++playing_;
            inPause_ = ctx_.level.InPause;
        });
        watch_.start(50);
    }
    ~NamedSongsProvider() override { ctx_.media.LiveSongData.Clear(); }

    void GetStationData() override {
        engine::STATIONANDSONGDATA &live = ctx_.media.LiveSongData;
        live.StationName = QStringLiteral("Test Radio");
        const QStringList song = playing_ >= 0 ? songs_.value(playing_) : QStringList();
        live.Artist = song.value(0);
        live.Song = song.value(1);
    }

private:
    QList<QStringList> songs_;
    QTimer watch_;
    bool inPause_ = false;
    int playing_ = -1;
};

class NamedSongsProviders : public rec::ProviderFactory {
public:
    explicit NamedSongsProviders(providers::ProviderContext &ctx) : ctx_(ctx) {}
    void NewWebPageProvider(providers::CurrentProviderSlot &slot) override {
        slot.Replace<NamedSongsProvider>(ctx_);
    }
    void NewMediaPlayerProvider(providers::CurrentProviderSlot &) override {}
    void NewNoSourceProvider(providers::CurrentProviderSlot &slot) override {
        slot.Replace<providers::clsProvider>(ctx_);
    }

private:
    providers::ProviderContext &ctx_;
};

} // namespace

int main(int argc, char **argv) {
    std::unique_ptr<NamedSongsProviders> providers;
    return rec::RunRecorder(argc, argv, [&](rec::RecorderWiring &engine) {
        providers = std::make_unique<NamedSongsProviders>(engine.providerContext());
        engine.SetProviderFactory(*providers);
    });
}
