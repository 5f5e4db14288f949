#pragma once
// Test files: a 44.1 kHz 16-bit stereo WAV of a 440 Hz tone (peak 8000 unless given), with an
// INFO list of the given sub-chunks (id, stored bytes) as the recorder writes it (odd values
// padded).
#include <QByteArray>
#include <QList>
#include <QPair>
#include <cmath>

namespace testwav {

inline void AppendLe(QByteArray &b, quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}

inline QByteArray ToneWav(double seconds, const QList<QPair<QByteArray, QByteArray>> &info = {},
                          double amplitude = 8000) {
    const int rate = 44100;
    const quint32 frames = quint32(seconds * rate);
    QByteArray data;
    for (quint32 i = 0; i < frames; ++i) {
        const qint16 v = qint16(amplitude * std::sin(2 * M_PI * 440.0 * i / rate));
        AppendLe(data, quint16(v), 2);
        AppendLe(data, quint16(v), 2);
    }
    QByteArray list;
    if (!info.isEmpty()) {
        list = "INFO";
        for (const auto &[id, value] : info) {
            list += id;
            AppendLe(list, quint32(value.size()), 4);
            list += value;
            if (value.size() % 2) list += '\0';
        }
    }
    QByteArray wav = "RIFF";
    AppendLe(wav, quint32(4 + 24 + 8 + data.size() + (list.isEmpty() ? 0 : 8 + list.size())), 4);
    wav += "WAVEfmt ";
    AppendLe(wav, 16, 4);
    AppendLe(wav, 1, 2);
    AppendLe(wav, 2, 2);
    AppendLe(wav, rate, 4);
    AppendLe(wav, rate * 4, 4);
    AppendLe(wav, 4, 2);
    AppendLe(wav, 16, 2);
    wav += "data";
    AppendLe(wav, quint32(data.size()), 4);
    wav += data;
    if (!list.isEmpty()) {
        wav += "LIST";
        AppendLe(wav, quint32(list.size()), 4);
        wav += list;
    }
    return wav;
}

} // namespace testwav
