#include "framework/web_engine_start.h"

#include "framework/app_globals.h"
#include "framework/localizer.h"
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

// The language file's text for key, else the English one (no language chosen yet).
QString Text(const char *key, const QString &english, const QVariantList &params = {}) {
    const QString own = FormatMsg(QLatin1String(key), params);
    if (!own.isEmpty()) return own;
    QString text = english;
    for (const QVariant &p : params) text = text.arg(p.toString());
    return text;
}

} // namespace

bool PrepareWebEngine() {
    static std::optional<bool> available;
    if (available) return *available;
    if (!HelperPresent()) {
        available = false;
        Tell(QStringLiteral("ERROR"),
             Text("webenginehelper",
                  QStringLiteral("The web engine cannot start: its helper program %1 "
                                 "is not installed (package libqt6webenginecore6-bin)."),
                  {QLatin1String(kHelperName)}));
        return false;
    }
    available = true;
    // Chromium refuses to run as root with its sandbox and ends the whole process.
    const bool sandboxOff = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
                            QCoreApplication::arguments().contains(QStringLiteral("--no-sandbox"));
    if (::geteuid() == 0 && !sandboxOff) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        Tell(QStringLiteral("INFO"),
             Text("rootsandbox", QStringLiteral("Running as root: the web engine runs "
                                                "without its sandbox.")));
    }
    return true;
}

void LogWebEngineMissing(const QString &what) {
    WriteLog({QStringLiteral("ERROR"),
              Text("nowebengine", QStringLiteral("%1: no web engine, nothing is shown."), {what})});
}

} // namespace fw
