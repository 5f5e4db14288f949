#include "recorder/engine/frm_wave_in.h"

#include "platform/audio/wave_in_device.h"

#include <QCoreApplication>
#include <QVariant>

namespace engine {

frmWaveIn::frmWaveIn(QObject *parent) : QObject(parent) {
    setObjectName(QStringLiteral("frmWaveIn"));
    setProperty("Caption", QStringLiteral("To Process WaveIn messages "));
}

QObject *frmWaveIn::hWnd() {
    if (!loaded_) Load();
    return this;
}

void frmWaveIn::Load() {
    loaded_ = true;
}

void frmWaveIn::Unload() {
    loaded_ = false;
    QCoreApplication::removePostedEvents(this, audio::WaveInEvent::dataType());
    QCoreApplication::removePostedEvents(this, audio::WaveInEvent::lostType());
}

bool frmWaveIn::event(QEvent *e) {
    if (e->type() == audio::WaveInEvent::dataType() || e->type() == audio::WaveInEvent::lostType()) {
        if (loaded_ && proc_) proc_(e);
        return true;
    }
    return QObject::event(e);
}

} // namespace engine
