#include "framework/log.h"

#include "framework/variant_text.h"

#include <vector>

namespace fw {
namespace {

// A piece of the text being filled; inserted pieces are not searched by later passes.
struct Piece {
    QString text;
    bool inserted;
};

} // namespace

QString FormatText(const QString &templ, const QVariantList &params) {
    std::vector<Piece> pieces{{templ, false}};
    for (qsizetype i = 0; i < params.size(); ++i) {
        QString value;
        if (!VariantText(params[i], &value)) return QString();
        const QString placeholder = QLatin1Char('%') + QString::number(i + 1);
        std::vector<Piece> next;
        for (const Piece &p : pieces) {
            if (p.inserted) {
                next.push_back(p);
                continue;
            }
            qsizetype from = 0;
            for (qsizetype at; (at = p.text.indexOf(placeholder, from)) >= 0;
                 from = at + placeholder.size()) {
                next.push_back({p.text.mid(from, at - from), false});
                next.push_back({value, true});
            }
            next.push_back({p.text.mid(from), false});
        }
        pieces = std::move(next);
    }
    QString out;
    for (const Piece &p : pieces) out += p.text;
    return out;
}

} // namespace fw
