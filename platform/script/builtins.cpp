#include "platform/script/builtins.h"
#include "base/codepage.h"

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

QChar charOfByte(int code) {
    return vb::CharOfAnsiByte(code);
}

int byteOfChar(QChar c) {
    const int b = vb::AnsiByteOfChar(c);
    return b < 0 ? '?' : b;
}

} // namespace script
