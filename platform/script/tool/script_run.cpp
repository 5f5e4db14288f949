// script-run: runs a script file the way the programs run host code. The file's code is
// added with a "Host" object whose Echo(text) prints a line, then its Main runs.
//   script-run [--timeout ms] [--steps n] file.vbs
// Exit status 0 on success; 1 with the error state on stderr on failure; 2 for bad usage.
#include "platform/script/script_control.h"
#include "platform/script/script_error.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

namespace {

void printLine(FILE *to, const QString &text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to);
    std::fputc('\n', to);
    std::fflush(to);
}

std::shared_ptr<script::HostObject> makeHost() {
    auto host = std::make_shared<script::MemberObject>(QStringLiteral("Host"));
    host->addMethod(QStringLiteral("Echo"), [](script::Args &args) {
        QStringList parts;
        for (const script::Value &v : args) parts << v.toText();
        printLine(stdout, parts.join(u' '));
        return script::Value();
    });
    return host;
}

int usage() {
    printLine(stderr, QStringLiteral("usage: script-run [--timeout ms] [--steps n] file.vbs"));
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    int timeout = -1;
    qint64 steps = -1;
    QString file;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if ((a == QLatin1String("--timeout") || a == QLatin1String("--steps")) && i + 1 < argc) {
            bool ok = false;
            const qint64 n = QString::fromLocal8Bit(argv[++i]).toLongLong(&ok);
            if (!ok) return usage();
            if (a == QLatin1String("--timeout"))
                timeout = static_cast<int>(n);
            else
                steps = n;
        } else if (file.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            file = a;
        } else {
            return usage();
        }
    }
    if (file.isEmpty()) return usage();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        printLine(stderr, QStringLiteral("script-run: cannot read %1: %2").arg(file, f.errorString()));
        return 1;
    }
    const QString code = QString::fromUtf8(f.readAll());

    script::ScriptControl sc;
    sc.setTimeout(timeout);
    sc.setStepLimit(steps);
    sc.setMessageBoxHandler([](const QString &prompt, int, const QString &) {
        printLine(stdout, prompt);
        return 1;
    });
    const bool ok = sc.addObject(QStringLiteral("Host"), makeHost()) && sc.addCode(code) &&
                    sc.run(QStringLiteral("Main")).has_value();
    if (ok) return 0;
    const script::ErrorInfo &e = sc.error();
    printLine(stderr, QStringLiteral("%1: %2 (%3)").arg(e.source, e.description).arg(e.number));
    if (e.line > 0)
        printLine(stderr, QStringLiteral("line %1, column %2: %3").arg(e.line).arg(e.column).arg(e.text));
    return 1;
}
