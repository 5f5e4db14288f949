#include "platform/com/guid.h"

#include <cctype>

namespace com {

QString ToString(const Guid &g) {
    QString s = QStringLiteral("{%1-%2-%3-")
                    .arg(g.data1, 8, 16, QLatin1Char('0'))
                    .arg(g.data2, 4, 16, QLatin1Char('0'))
                    .arg(g.data3, 4, 16, QLatin1Char('0'));
    for (std::size_t k = 0; k < 8; ++k) {
        if (k == 2) s += u'-';
        s += QStringLiteral("%1").arg(g.data4[k], 2, 16, QLatin1Char('0'));
    }
    s += u'}';
    return s.toUpper();
}

std::optional<Guid> ParseGuid(QStringView text) {
    if (text.size() != 38 || text.front() != u'{' || text.back() != u'}') return std::nullopt;
    char inner[37] = {};
    for (qsizetype i = 0; i < 36; ++i) {
        const QChar c = text[i + 1];
        const bool dashHere = i == 8 || i == 13 || i == 18 || i == 23;
        if (dashHere ? c != u'-' : !isxdigit(c.toLatin1()) || c.unicode() > 0x7f) return std::nullopt;
        inner[i] = c.toLatin1();
    }
    return Guid::From(inner);
}

} // namespace com
