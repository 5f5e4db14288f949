#include "framework/log.h"

#include "framework/variant_text.h"

namespace fw {

// One pass per parameter over the growing text: a parameter's text is searched by the later
// passes (the pass of a lower number has already run), never by its own.
QString FormatText(const QString &templ, const QVariantList &params) {
    QString text = templ;
    for (qsizetype i = 0; i < params.size(); ++i) {
        QString value;
        if (!VariantText(params[i], &value)) return QString();
        text.replace(QLatin1Char('%') + QString::number(i + 1), value, Qt::CaseSensitive);
    }
    return text;
}

} // namespace fw
