#pragma once
// The fixed INI's encoder command templates and quality lists, the output formats with their
// log words, and the quality text that fills a template's %5.
#include <QString>
#include <QStringList>
#include <optional>

namespace encoding {

// Output formats, the index of EncodeCommands and the [Options] Encoder value.
enum EncoderFormat { WAV44 = 0, MP3 = 1, OggVorbis = 2, WMA44 = 3, WMA48 = 4, WAV48 = 5 };
inline constexpr int kEncoderCount = 6;
// The formats with a quality list, in list order: MP3, OggVorbis, WMA44, WMA48.
inline constexpr int kQualityFormats = 4;

// The fixed INI's [Encode], [EncQuality] and [EncParams].
struct EncoderTemplates {
    QString EncodeCommands[kEncoderCount]; // by EncoderFormat
    QString NormalizeCommand;
    QStringList QualityNames[kQualityFormats];
    QStringList QualityParams[kQualityFormats];
};
// Reads the templates of a fixed INI; a missing file or key leaves them empty. Template
// texts are cut to 254 characters, lists to 1023.
EncoderTemplates LoadEncoderTemplates(const QString &fixedIniFile);

// "WAV44", "MP3 ", "OGG ", "WMA44", "WMA48", "WAV48" (two with a trailing blank); "" outside.
QString LogWord(int format);

// The [Options] quality indexes, in the order of the quality lists.
struct QualityChoice {
    int MP3Quality = 5;
    int OggVorbisQuality = 5;
    int WMA44Quality = 2;
    int WMA48Quality = 2;
};

// What a template's %5 becomes: the chosen element of the format's parameter list, or, for
// the two WAV formats, the text "%1". nullopt when the format is outside 0..5 or its index
// lies outside its list (an empty list included).
std::optional<QString> QualityText(const EncoderTemplates &t, int format, const QualityChoice &q);

// Error number and text of a job that cannot be built for lack of a list element.
inline constexpr int kSubscriptOutOfRange = 9;
// The text of a job error code: shell-execute codes and kSubscriptOutOfRange.
QString JobErrorText(int code);

} // namespace encoding
