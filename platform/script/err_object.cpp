#include "platform/script/err_object.h"

namespace script {

void ErrObject::clear() {
    number = 0;
    description.clear();
    source.clear();
}

void ErrObject::set(const ScriptError &e) {
    number = e.number;
    description = e.description;
    source = e.source.isEmpty() ? QStringLiteral("VBScript runtime error") : e.source;
}

bool ErrObject::hasMember(const QString &name) const {
    static const QStringList names = {QStringLiteral("number"),     QStringLiteral("description"),
                                      QStringLiteral("source"),     QStringLiteral("clear"),
                                      QStringLiteral("raise"),      QStringLiteral("helpfile"),
                                      QStringLiteral("helpcontext")};
    return names.contains(name.toLower());
}

Value ErrObject::getProperty(const QString &name, Args &args) {
    const QString n = name.toLower();
    if (n == QLatin1String("number")) return Value::fromLong(number);
    if (n == QLatin1String("description")) return Value(description);
    if (n == QLatin1String("source")) return Value(source);
    if (n == QLatin1String("helpfile")) return Value(QString());
    if (n == QLatin1String("helpcontext")) return Value::fromLong(0);
    if (n == QLatin1String("clear")) {
        clear();
        return {};
    }
    if (n == QLatin1String("raise")) {
        expectArgs(args, 1, 5);
        const int num = args[0].toLong();
        ScriptError e(num, argOrEmpty(args, 2).toText(), argOrEmpty(args, 1).toText());
        throw e;
    }
    return HostObject::getProperty(name, args);
}

void ErrObject::setProperty(const QString &name, const Args &args, const Value &value, bool isSet) {
    const QString n = name.toLower();
    if (n == QLatin1String("number"))
        number = value.toLong();
    else if (n == QLatin1String("description"))
        description = value.toText();
    else if (n == QLatin1String("source"))
        source = value.toText();
    else
        HostObject::setProperty(name, args, value, isSet);
}

} // namespace script
