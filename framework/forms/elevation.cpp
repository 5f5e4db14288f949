#include "framework/forms/elevation.h"

#include "framework/forms/user_interaction.h"
#include "framework/hardcore_tools.h"
#include "framework/localizer.h"
#include "framework/quit_signals.h"
#include "framework/registry_settings.h"
#include "platform/process/process.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace fw::forms {

QStringList ElevatedStartArguments(const QString &program, const QString &arguments) {
    QStringList argv{QStringLiteral("/usr/bin/env")};
    // These values are separate words of argv, never shell text.
    const auto pass = [&argv](const char *name, const QString &value) {
        if (!value.isEmpty() && !value.contains(u'\n')) argv << QString::fromLatin1(name) + u'=' + value;
    };
    // The restarted window must reach the user's display.
    for (const char *name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "LANG",
                             "LC_ALL", "LC_MESSAGES"})
        pass(name, qEnvironmentVariable(name));
    // It must use the user's own settings (the machine settings the question was about live in
    // the user's registry folder), named whether or not the session sets them. HOME stays the
    // administrator's: the temporary folder must be the restarted program's own, as a folder of
    // another user is refused for recordings.
    const QString home = QDir::homePath();
    const auto folder = [&](const char *name, const char *below) {
        const QString own = qEnvironmentVariable(name);
        return own.isEmpty() || QDir::isRelativePath(own) ? home + QLatin1String(below) : own;
    };
    pass("XDG_CONFIG_HOME", folder("XDG_CONFIG_HOME", "/.config"));
    pass("XDG_DATA_HOME", folder("XDG_DATA_HOME", "/.local/share"));
    pass("SONVALE_REGISTRY_DIR", qEnvironmentVariable("SONVALE_REGISTRY_DIR"));
    argv << program << QProcess::splitCommand(arguments);
    return argv;
}

bool ElevateIfNeeded(const QString &arguments) {
    if (!fw::IsVista() || fw::CanWriteHKLM()) return false;
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty()) {
        MsgBox(fw::FormatMsg(QStringLiteral("989NA")), vbOKOnly | vbCritical);
        return true;
    }
    if (MsgBox(fw::FormatMsg(QStringLiteral("989VI")), vbYesNo | vbCritical) != vbYes) return true;
    proc::StartOptions options;
    options.workingFolder = QCoreApplication::applicationDirPath();
    options.belowNormalPriority = false;
    // Whether the start succeeds is not examined: the running instance ends either way.
    proc::Start(pkexec, ElevatedStartArguments(QCoreApplication::applicationFilePath(), arguments), options);
    // The program's normal shutdown, after the caller has returned.
    fw::RequestQuit();
    return true;
}

} // namespace fw::forms
