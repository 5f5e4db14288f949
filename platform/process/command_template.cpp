#include "platform/process/command_template.h"

namespace proc {
namespace {

enum class Quote { None, Single, Double };

bool IsSeparatorAt(const QString &t, qsizetype i) {
    return t.mid(i, 4).compare(QLatin1String("\\r\\n"), Qt::CaseInsensitive) == 0;
}

// The parameter reference as it must be written where the scanner stands.
QString RefIn(Quote q, int n) {
    const QString bare = QStringLiteral("${%1}").arg(n);
    switch (q) {
    case Quote::None:
        return QLatin1Char('"') + bare + QLatin1Char('"');
    case Quote::Double:
        return bare;
    case Quote::Single:
        return QStringLiteral("'\"") + bare + QStringLiteral("\"'");
    }
    return bare;
}

// Follows the shell's quoting through text; returns how many characters were consumed by
// the character at i (2 for an escape, else 1).
qsizetype Step(Quote &q, const QString &text, qsizetype i) {
    const QChar c = text[i];
    if (q == Quote::Single) {
        if (c == QLatin1Char('\'')) q = Quote::None;
    } else if (c == QLatin1Char('\\') && i + 1 < text.size()) {
        return 2; // an escaped character never changes the quoting
    } else if (c == QLatin1Char('"')) {
        q = q == Quote::Double ? Quote::None : Quote::Double;
    } else if (c == QLatin1Char('\'') && q == Quote::None) {
        q = Quote::Single;
    }
    return 1;
}

} // namespace

QString ParameterRef(int n) {
    return RefIn(Quote::None, n);
}

QStringList ScriptCommands(const QString &templ, const TemplateFills &fills) {
    QStringList commands;
    QString current;
    Quote q = Quote::None;
    auto endCommand = [&] {
        // A quote left open by a faulty template ends with its command.
        if (q == Quote::Single) current += QLatin1Char('\'');
        if (q == Quote::Double) current += QLatin1Char('"');
        q = Quote::None;
        if (!current.trimmed().isEmpty()) commands << current;
        current.clear();
    };
    for (qsizetype i = 0; i < templ.size();) {
        if (IsSeparatorAt(templ, i)) {
            endCommand();
            i += 4;
            continue;
        }
        if (templ[i] == QLatin1Char('%') && i + 1 < templ.size() && templ[i + 1] >= QLatin1Char('1') &&
            templ[i + 1] <= QLatin1Char('9')) {
            const auto it = fills.find(templ[i + 1].digitValue());
            if (it != fills.end()) {
                const TemplateFill &f = it->second;
                if (f.parameter > 0) {
                    current += RefIn(q, f.parameter);
                } else {
                    for (qsizetype j = 0; j < f.text.size();) j += Step(q, f.text, j);
                    current += f.text;
                }
                i += 2;
                continue;
            }
        }
        // A backslash that starts a separator escapes nothing.
        const qsizetype n =
            templ[i] == QLatin1Char('\\') && IsSeparatorAt(templ, i + 1) ? 1 : Step(q, templ, i);
        current += templ.mid(i, n);
        i += n;
    }
    endCommand();
    return commands;
}

} // namespace proc
