// sonvale-regsvr [/u] [/s] LIBRARY: registers (or with /u unregisters) a library that serves
// objects by calling its DllRegisterServer (DllUnregisterServer), then tells running players
// with the "WMPlayer_PluginAddRemove" signal. /s: no message when all went well.
// Exit status: 0 done, 1 wrong arguments, 3 library cannot be loaded, 4 no such entry point,
// 5 the call failed.
#include "platform/com/server_library.h"
#include "wmp-plugin/common/broadcast.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

enum Exit { Done = 0, Usage = 1, CannotLoad = 3, NoEntryPoint = 4, CallFailed = 5 };

void Say(const QString &text, FILE *to) {
    std::fprintf(to, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    bool unregister = false, silent = false;
    QStringList libraries;
    for (const QString &a : app.arguments().mid(1)) {
        const QString s = a.toLower();
        if (s == QLatin1String("/u") || s == QLatin1String("-u"))
            unregister = true;
        else if (s == QLatin1String("/s") || s == QLatin1String("-s"))
            silent = true;
        else
            libraries << a;
    }
    if (libraries.size() != 1) {
        Say(QStringLiteral("usage: sonvale-regsvr [/u] [/s] LIBRARY"), stderr);
        return Usage;
    }
    const QString path = QFileInfo(libraries.front()).absoluteFilePath();
    QString error;
    const std::unique_ptr<com::ServerLibrary> lib = com::ServerLibrary::Load(path, &error);
    if (!lib) {
        Say(QStringLiteral("sonvale-regsvr: %1 cannot be loaded: %2").arg(path, error), stderr);
        return CannotLoad;
    }
    const char *entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    const auto call = reinterpret_cast<com::DllRegisterServerFn>(lib->Symbol(entry));
    if (!call) {
        Say(QStringLiteral("sonvale-regsvr: %1 has no entry point %2").arg(path, QLatin1String(entry)),
            stderr);
        return NoEntryPoint;
    }
    const com::HRESULT hr = call();
    wmp::SendPluginAddRemove();
    if (com::Failed(hr)) {
        Say(QStringLiteral("sonvale-regsvr: %1 in %2 failed, code 0x%3")
                .arg(QLatin1String(entry), path)
                .arg(std::uint32_t(hr), 8, 16, QLatin1Char('0')),
            stderr);
        return CallFailed;
    }
    if (!silent) Say(QStringLiteral("%1 in %2 succeeded.").arg(QLatin1String(entry), path), stdout);
    return Done;
}
