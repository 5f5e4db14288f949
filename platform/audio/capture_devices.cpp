#include "platform/audio/capture_devices.h"

#include "platform/audio/alsa_backend.h"
#include "platform/audio/alsa_mixer.h"
#include "platform/audio/demo_source.h"
#include "platform/audio/file_source.h"
#include "platform/audio/model_mixer.h"
#include "platform/audio/pulse_backend.h"
#include "platform/audio/pulse_mixer.h"

#include <QFileInfo>

namespace audio {

namespace {

// The key of a built-in device's mixer state.
QString modelKey(const DeviceInfo &d) {
    return d.kind == DeviceKind::File ? QStringLiteral("file:") + d.address : QStringLiteral("demo");
}

std::uint32_t formatBit(std::uint32_t rate) {
    return rate == 44100 ? WAVE_FORMAT_4S16 : rate == 48000 ? WAVE_FORMAT_48S16 : 0;
}

void addFileDevice(QList<DeviceInfo> *devices, QList<DeviceNote> *notes) {
    const QString path = qEnvironmentVariable(CaptureFileVariable);
    if (path.isEmpty()) return;
    WavFileFormat format;
    QString error, note;
    if (!ReadWavFileFormat(path, &format, &error, &note)) {
        if (notes) notes->append({true, QStringLiteral("capture file not used: ") + error});
        return;
    }
    if (!note.isEmpty() && notes) notes->append({false, note});
    DeviceInfo d;
    d.kind = DeviceKind::File;
    d.szPname = FileDeviceName(path);
    d.address = path;
    d.dwFormats = formatBit(format.rate);
    if (d.dwFormats == 0 && notes)
        notes->append(
            {true, QStringLiteral("capture file not used: %1: plays at %2 Hz; 44100 or 48000 Hz needed")
                       .arg(path)
                       .arg(format.rate)});
    devices->append(d);
}

class SystemCatalog : public DeviceCatalog {
public:
    QList<DeviceInfo> List(QList<DeviceNote> *notes) override {
        QList<DeviceInfo> devices;
        addFileDevice(&devices, notes);
        if (!ListServerSources(&devices)) ListAlsaCaptureDevices(&devices);
        DeviceInfo demo;
        demo.kind = DeviceKind::Demo;
        demo.szPname = DemoDeviceName();
        demo.dwFormats = WAVE_FORMAT_4S16 | WAVE_FORMAT_48S16;
        devices.append(demo);
        return devices;
    }
    std::unique_ptr<CaptureSource> Source(const DeviceInfo &d) override {
        switch (d.kind) {
        case DeviceKind::File:
            return std::make_unique<FileSource>(d.address, Pacing::RealTime, &ModelVolumeFor(modelKey(d)));
        case DeviceKind::Server:
            return MakeServerSource(d.address);
        case DeviceKind::Alsa:
            return MakeAlsaSource(d.address);
        case DeviceKind::Demo:
            return std::make_unique<DemoSource>(Pacing::RealTime, 1, &ModelVolumeFor(modelKey(d)));
        case DeviceKind::Other:
            break;
        }
        return nullptr;
    }
    std::unique_ptr<Mixer> OpenMixer(const DeviceInfo &d) override {
        switch (d.kind) {
        case DeviceKind::File:
        case DeviceKind::Demo:
            return MakeModelMixer(d.szPname, ModelVolumeFor(modelKey(d)));
        case DeviceKind::Server:
            return MakeServerMixer(d.address, d.szPname);
        case DeviceKind::Alsa:
            return MakeAlsaMixer(d.address, d.szPname);
        case DeviceKind::Other:
            break;
        }
        return nullptr;
    }
};

} // namespace

DeviceCatalog &SystemDevices() {
    static SystemCatalog catalog;
    return catalog;
}

QString DemoDeviceName() {
    return QStringLiteral("Demo programme");
}

QString FileDeviceName(const QString &path) {
    return QStringLiteral("WAV file ") + QFileInfo(path).fileName();
}

} // namespace audio
