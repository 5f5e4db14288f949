#include "framework/forms/elevation.h"

#include "framework/forms/user_interaction.h"
#include "framework/hardcore_tools.h"
#include "framework/localizer.h"
#include "framework/quit_signals.h"
#include "framework/registry_settings.h"
#include "platform/process/process.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace fw::forms {

QStringList ElevatedStartArguments(const QString &program, const QString &arguments) {
    QStringList argv{QStringLiteral("/usr/bin/env")};
    // The restarted window must reach the user's display, and the restarted program must use
    // the user's own settings (the machine settings the question was about live in the user's
    // registry folder); these values are separate words of argv, never shell text.
    for (const char *name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM",
                             "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "SONVALE_REGISTRY_DIR", "LANG",
                             "LC_ALL", "LC_MESSAGES"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty() && !value.contains(u'\n')) argv << QString::fromLatin1(name) + u'=' + value;
    }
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
