#pragma once
// A script control with a "Host" object whose Echo collects lines, as the tool offers it.
#include "platform/script/script_control.h"

#include <QStringList>
#include <ostream>

// Readable QStrings in test failure messages.
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace script::testing {

struct Harness {
    ScriptControl sc;
    QStringList out;

    Harness() {
        auto host = std::make_shared<MemberObject>(QStringLiteral("Host"));
        host->addMethod(QStringLiteral("Echo"), [this](Args &args) {
            QStringList parts;
            for (const Value &v : args) parts << v.toText();
            out << parts.join(u' ');
            return Value();
        });
        sc.setStepLimit(5'000'000);
        sc.addObject(QStringLiteral("Host"), host);
    }

    // Adds the code and runs its Main.
    bool runMain(const QString &code) {
        return sc.addCode(code) && sc.run(QStringLiteral("Main")).has_value();
    }
};

// "TypeName text", the way the tables write expected values ("Integer 3", "Null ").
inline QString describe(const Value &v) {
    return typeName(v) + u' ' + (v.isArray() || v.isObject() ? QString() : v.toText());
}

} // namespace script::testing
