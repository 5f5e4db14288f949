#include "platform/com/server_library.h"

#include "platform/com/com_ptr.h"
#include "platform/registry/registry.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace com {

std::optional<QString> UnsafeLibraryReason(const QString &path) {
    if (path.isEmpty()) return QStringLiteral("no library path");
    if (!QDir::isAbsolutePath(path)) return QStringLiteral("the path is not absolute: ") + path;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return QStringLiteral("no such file: ") + path;
    if (!S_ISREG(st.st_mode)) return QStringLiteral("not a regular file: ") + path;
    if (st.st_uid != ::getuid() && st.st_uid != 0) return QStringLiteral("owned by another user: ") + path;
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return QStringLiteral("writable by group or others: ") + path;
    return std::nullopt;
}

std::unique_ptr<ServerLibrary> ServerLibrary::Load(const QString &path, QString *error) {
    dlerror();
    void *h = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        if (error) *error = QString::fromLocal8Bit(dlerror());
        return nullptr;
    }
    return std::unique_ptr<ServerLibrary>(new ServerLibrary(h, path));
}

ServerLibrary::~ServerLibrary() {
    if (CanUnloadNow() == S_OK) ::dlclose(handle_);
}

void *ServerLibrary::Symbol(const char *name) const {
    return ::dlsym(handle_, name);
}

HRESULT ServerLibrary::GetClassObject(const CLSID &clsid, const IID &iid, void **out) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    const auto f = reinterpret_cast<DllGetClassObjectFn>(Symbol("DllGetClassObject"));
    return f ? f(clsid, iid, out) : CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ServerLibrary::CanUnloadNow() const {
    const auto f = reinterpret_cast<DllCanUnloadNowFn>(Symbol("DllCanUnloadNow"));
    return f ? f() : S_FALSE;
}

QString RegisteredServerPath(const CLSID &clsid) {
    const auto v = reg::QueryValue(
        reg::Hive::ClassesRoot,
        QStringLiteral("CLSID\\") + ToString(clsid) + QStringLiteral("\\InprocServer32"), QString());
    return v && (v->type == reg::Type::Sz || v->type == reg::Type::ExpandSz) ? v->text : QString();
}

HRESULT CreateRegisteredInstance(const CLSID &clsid, const IID &iid, void **out,
                                 std::unique_ptr<ServerLibrary> *library, QString *error) {
    if (!out || !library) return E_POINTER;
    *out = nullptr;
    const QString path = RegisteredServerPath(clsid);
    if (path.isEmpty()) {
        if (error) *error = QStringLiteral("class not registered: ") + ToString(clsid);
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    if (const std::optional<QString> why = UnsafeLibraryReason(path)) {
        if (error) *error = QStringLiteral("library refused, ") + *why;
        return E_ACCESSDENIED;
    }
    QString loadError;
    std::unique_ptr<ServerLibrary> lib = ServerLibrary::Load(path, &loadError);
    if (!lib) {
        if (error) *error = QStringLiteral("library cannot be loaded: ") + loadError;
        return E_FAIL;
    }
    ComPtr<IClassFactory> factory;
    HRESULT hr = lib->GetClassObject(clsid, IClassFactory::kIid, factory.putVoid());
    if (Succeeded(hr) && factory) hr = factory->CreateInstance(nullptr, iid, out);
    factory.reset();
    if (Failed(hr)) {
        if (error)
            *error = QStringLiteral("object not created, code 0x%1")
                         .arg(std::uint32_t(hr), 8, 16, QLatin1Char('0'));
        return hr;
    }
    *library = std::move(lib);
    return hr;
}

} // namespace com
