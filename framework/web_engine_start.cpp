#include "framework/web_engine_start.h"

#include "framework/app_globals.h"
#include "framework/log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>

#include <optional>
#include <unistd.h>

namespace fw {

namespace {

constexpr char kHelperName[] = "QtWebEngineProcess";

// Where the engine looks for its helper program, in its own order.
bool HelperPresent() {
    const QString fromEnv = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!fromEnv.isEmpty()) return QFileInfo(fromEnv).isExecutable();
    for (const QString &folder :
         {QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath), QCoreApplication::applicationDirPath()}) {
        const QFileInfo helper(folder + u'/' + QLatin1String(kHelperName));
        if (helper.isFile() && helper.isExecutable()) return true;
    }
    return false;
}

// Told to the daily log where the program has one, else to the program's error output.
void Tell(const QString &word, const QString &text) {
    if (app().LogToFile && !app().Paths[LogFilePath].isEmpty()) return WriteLog({word, text});
    if (word == u"ERROR")
        qWarning("%s", qPrintable(text));
    else
        qInfo("%s", qPrintable(text));
}

} // namespace

bool PrepareWebEngine() {
    static std::optional<bool> available;
    if (available) return *available;
    if (!HelperPresent()) {
        available = false;
        Tell(QStringLiteral("ERROR"), QStringLiteral("The web engine cannot start: its helper program %1 "
                                                     "is not installed (package libqt6webenginecore6-bin).")
                                          .arg(QLatin1String(kHelperName)));
        return false;
    }
    available = true;
    // Chromium refuses to run as root with its sandbox and ends the whole process.
    const bool sandboxOff = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
                            QCoreApplication::arguments().contains(QStringLiteral("--no-sandbox"));
    if (::geteuid() == 0 && !sandboxOff) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        Tell(QStringLiteral("INFO"),
             QStringLiteral("Running as root: the web engine runs without its sandbox."));
    }
    return true;
}

void LogWebEngineMissing(const QString &what) {
    WriteLog({QStringLiteral("ERROR"), QStringLiteral("%1: no web engine, nothing is shown.").arg(what)});
}

} // namespace fw
