#include "recorder/ui/plain_tool_tip.h"

#include <QTextDocument>

namespace rec {

QString PlainToolTip(const QString &text) {
    if (!Qt::mightBeRichText(text)) return text;
    constexpr QChar kZeroWidthSpace(0x200B);
    QString out;
    out.reserve(text.size() + 8);
    // Each "<" and each "&" is followed by the invisible space: no tag, entity or document
    // type remains, wherever a reader looks for them.
    for (const QChar c : text) {
        out += c;
        if (c == u'<' || c == u'&') out += kZeroWidthSpace;
    }
    return out;
}

QString ShownTrayTip(const QString &trayTip) {
    QString shown = trayTip;
    return shown.replace(QStringLiteral("&&&"), QStringLiteral("&"));
}

} // namespace rec
