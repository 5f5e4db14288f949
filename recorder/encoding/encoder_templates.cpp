#include "recorder/encoding/encoder_templates.h"

#include "framework/log.h"
#include "platform/ini/ini.h"

namespace encoding {
namespace {

const char16_t *const kEncodeKeys[kEncoderCount] = {u"WAV44", u"MP3",   u"OggVorbis",
                                                    u"WMA44", u"WMA48", u"WAV48"};
const char16_t *const kLogWords[kEncoderCount] = {u"WAV44", u"MP3 ", u"OGG ", u"WMA44", u"WMA48", u"WAV48"};
const char16_t *const kQualityKeys[kQualityFormats] = {u"MP3", u"OggVorbis", u"WMA44", u"WMA48"};
constexpr int kTemplateSize = 255;
constexpr int kListSize = 1024;

QStringList SplitList(const QString &value) {
    return value.isEmpty() ? QStringList() : value.split(QLatin1Char(';'));
}

} // namespace

EncoderTemplates LoadEncoderTemplates(const QString &fixedIniFile) {
    EncoderTemplates t;
    const QString encode = QStringLiteral("Encode");
    t.NormalizeCommand = ini::GetString(fixedIniFile, encode, QStringLiteral("Normalize"), {}, kTemplateSize);
    for (int i = 0; i < kEncoderCount; ++i)
        t.EncodeCommands[i] =
            ini::GetString(fixedIniFile, encode, QString::fromUtf16(kEncodeKeys[i]), {}, kTemplateSize);
    for (int i = 0; i < kQualityFormats; ++i) {
        const QString key = QString::fromUtf16(kQualityKeys[i]);
        t.QualityNames[i] =
            SplitList(ini::GetString(fixedIniFile, QStringLiteral("EncQuality"), key, {}, kListSize));
        t.QualityParams[i] =
            SplitList(ini::GetString(fixedIniFile, QStringLiteral("EncParams"), key, {}, kListSize));
    }
    return t;
}

QString LogWord(int format) {
    return format >= 0 && format < kEncoderCount ? QString::fromUtf16(kLogWords[format]) : QString();
}

std::optional<QString> QualityText(const EncoderTemplates &t, int format, const QualityChoice &q) {
    if (format == WAV44 || format == WAV48) return QStringLiteral("%1");
    if (format < MP3 || format > WMA48) return std::nullopt;
    const int index[kQualityFormats] = {q.MP3Quality, q.OggVorbisQuality, q.WMA44Quality, q.WMA48Quality};
    const QStringList &list = t.QualityParams[format - MP3];
    const int i = index[format - MP3];
    if (i < 0 || i >= list.size()) return std::nullopt;
    return list[i];
}

QString JobErrorText(int code) {
    if (code == kSubscriptOutOfRange) return QStringLiteral("Subscript out of range (9)");
    return fw::GetShellErrorText(code);
}

} // namespace encoding
