#include "wmp-plugin/plugin/player_data.h"

#include "platform/registry/registry.h"

namespace wmp {

QString StateWord(std::int32_t playState) {
    switch (playState) {
    case com::wmppsUndefined:
        return QStringLiteral("Undefined");
    case com::wmppsStopped:
        return QStringLiteral("Stopp");
    case com::wmppsPaused:
        return QStringLiteral("Pause");
    case com::wmppsPlaying:
        return QStringLiteral("Playing");
    case com::wmppsReady:
        return QStringLiteral("Ready");
    default:
        return QStringLiteral("Unknown");
    }
}

QString FitToBuffer(const QString &text) {
    const qsizetype nul = text.indexOf(QChar(0));
    const QByteArray utf8 = (nul < 0 ? text : text.left(nul)).toUtf8();
    if (utf8.size() < kValueBufferBytes) return QString::fromUtf8(utf8);
    qsizetype end = kValueBufferBytes - 1;
    // Back over continuation bytes to the start of the character that does not fit.
    while (end > 0 && (quint8(utf8[end]) & 0xC0) == 0x80) --end;
    return QString::fromUtf8(utf8.left(end));
}

void WriteStatus(const QString &word) {
    reg::Batch(reg::Hive::CurrentUser)
        .SetExistingValues(kPlayerDataKey, {{QStringLiteral("Status"), reg::SzValue(word)}})
        .Commit();
}

void WritePlayerData(const QString &status, const QStringList &attributes) {
    reg::NamedValues values{{QStringLiteral("Status"), reg::SzValue(status)}};
    qsizetype i = 0;
    for (const Attribute &a : kAttributes)
        values.emplace_back(QLatin1String(a.value),
                            reg::SzValue(i < attributes.size() ? attributes[i++] : QString()));
    reg::Batch(reg::Hive::CurrentUser).SetExistingValues(kPlayerDataKey, values).Commit();
}

} // namespace wmp
