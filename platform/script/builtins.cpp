#include "platform/script/builtins.h"

#include "platform/script/script_error.h"

#include <QHash>

namespace script {

const Builtin *findBuiltin(const QString &lower) {
    static const QHash<QString, Builtin> table = [] {
        std::vector<Builtin> list;
        addTextBuiltins(list);
        addConversionBuiltins(list);
        addDateBuiltins(list);
        addMiscBuiltins(list);
        QHash<QString, Builtin> t;
        for (const Builtin &b : list) t.insert(QString::fromLatin1(b.name), b);
        return t;
    }();
    const auto it = table.constFind(lower);
    return it == table.cend() ? nullptr : &*it;
}

bool given(const Args &args, std::size_t i) {
    return i < args.size() && !args[i].isMissing();
}

QString textArg(const Args &args, std::size_t i) {
    if (!given(args, i)) return QString();
    if (args[i].isNull()) throwError(err::InvalidUseOfNull);
    return args[i].toString();
}

int compareModeArg(const Args &args, std::size_t i) {
    if (!given(args, i)) return 0;
    const int mode = args[i].toLong();
    if (mode < 0 || mode > 1) throwError(err::InvalidCall);
    return mode;
}

Value checkedText(QString s) {
    if (s.size() > kMaxStringLength) throwError(err::OutOfMemory);
    return Value(s);
}

static const char16_t kHighHalf[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QChar charOfByte(int code) {
    if (code >= 0x80 && code < 0xA0) return QChar(kHighHalf[code - 0x80]);
    return QChar(static_cast<char16_t>(code));
}

int byteOfChar(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u < 0x100)) return u;
    for (int i = 0; i < 32; ++i)
        if (kHighHalf[i] == u) return 0x80 + i;
    return '?';
}

} // namespace script
