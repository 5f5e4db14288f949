#pragma once
// Libraries that serve objects through the exported entry points DllGetClassObject and
// DllCanUnloadNow, loaded by path or by the path registered for a class under
// HKCR\CLSID\{...}\InprocServer32.
#include "platform/com/unknown.h"

#include <QString>
#include <memory>
#include <optional>

namespace com {

extern "C" {
using DllGetClassObjectFn = HRESULT (*)(const CLSID &clsid, const IID &iid, void **out);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
}

// Why a library file may not be loaded into this process, or nullopt when it may: the path
// must be absolute and name a regular file owned by this user or root that neither group
// nor others may write.
std::optional<QString> UnsafeLibraryReason(const QString &path);

class ServerLibrary {
public:
    // The library at path; nullptr (and *error says why) when it cannot be loaded.
    static std::unique_ptr<ServerLibrary> Load(const QString &path, QString *error = nullptr);
    // Unloads the library when it answers that it can be unloaded; otherwise it stays loaded,
    // because objects of it still live.
    ~ServerLibrary();
    ServerLibrary(const ServerLibrary &) = delete;
    ServerLibrary &operator=(const ServerLibrary &) = delete;

    // An exported function, or nullptr.
    void *Symbol(const char *name) const;
    HRESULT GetClassObject(const CLSID &clsid, const IID &iid, void **out) const;
    HRESULT CanUnloadNow() const;
    const QString &path() const { return path_; }

private:
    ServerLibrary(void *handle, QString path) : handle_(handle), path_(std::move(path)) {}
    void *handle_;
    QString path_;
};

// The default value of HKCR\CLSID\{clsid}\InprocServer32, empty when there is none.
QString RegisteredServerPath(const CLSID &clsid);

// Loads the library registered for clsid, refusing an unsafe file, and asks its class
// factory for a new object's iid. On success *library holds the library, which must outlive
// the object. *error says what failed.
HRESULT CreateRegisteredInstance(const CLSID &clsid, const IID &iid, void **out,
                                 std::unique_ptr<ServerLibrary> *library, QString *error);

} // namespace com
