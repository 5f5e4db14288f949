#include "framework/help/update_host.h"

#include "platform/net/http_client.h"
#include "platform/process/process.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace fw::help {

namespace {

// A plain file name: no folders, nothing hidden, nothing the shell or a path would read.
bool IsPlainFileName(const QString &name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.+-]{0,127}$"));
    return re.match(name).hasMatch();
}

QByteArray Sha256OfFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) return {};
    return hash.result();
}

QStringList TextsOf(const script::Args &args, std::size_t from) {
    QStringList out;
    for (std::size_t i = from; i < args.size(); ++i) {
        const script::Value &v = args[i];
        if (v.isArray()) {
            for (const script::Value &item : v.array()->data) out << item.toText();
        } else if (!v.isMissing()) {
            out << v.toText();
        }
    }
    return out;
}

} // namespace

bool OpenWebAddress(const QString &address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() ||
        (scheme != u"http" && scheme != u"https"))
        return false;
    return QDesktopServices::openUrl(url);
}

UpdateHost::UpdateHost(QString folder) : MemberObject(QStringLiteral("Updater")), folder_(std::move(folder)) {
    using script::Args;
    using script::Value;
    addMethod(QStringLiteral("OpenUrl"), [this](Args &a) {
        script::expectArgs(a, 1, 1);
        return Value::fromBool(OpenUrl(a[0].toText()));
    });
    addMethod(QStringLiteral("Download"), [this](Args &a) {
        script::expectArgs(a, 3, 3);
        return Value::fromBool(Download(a[0].toText(), a[1].toText(), a[2].toText()));
    });
    addMethod(QStringLiteral("Start"), [this](Args &a) {
        if (a.empty()) script::expectArgs(a, 1, 1);
        return Value::fromBool(Start(a[0].toText(), TextsOf(a, 1)));
    });
}

QString UpdateHost::PathOf(const QString &name) const {
    return folder_ + u'/' + name;
}

bool UpdateHost::OpenUrl(const QString &address) {
    return OpenWebAddress(address);
}

bool UpdateHost::Download(const QString &address, const QString &name, const QString &sha256) {
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (!IsPlainFileName(name) || !hex.match(sha256).hasMatch()) return false;
    const QByteArray want = QByteArray::fromHex(sha256.toLatin1());
    checked_.remove(name);
    net::HttpRequest request;
    request.url = QUrl(address, QUrl::StrictMode);
    request.httpsOnly = true;
    request.maxBytes = kMaxDownloadBytes;
    request.timeoutMs = 10 * 60 * 1000;
    if (!net::IsFetchableUrl(request.url, true)) return false;
    net::HttpClient client;
    const net::HttpReply reply = client.getBlocking(request);
    if (!reply.ok || QCryptographicHash::hash(reply.body, QCryptographicHash::Sha256) != want) return false;
    if (!QDir().mkpath(folder_)) return false;
    QSaveFile file(PathOf(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(reply.body) != reply.body.size()) return false;
    if (!file.commit()) return false;
    QFile::setPermissions(PathOf(name),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    checked_.insert(name, want);
    return true;
}

bool UpdateHost::Start(const QString &name, const QStringList &args) {
    const auto it = checked_.constFind(name);
    // Checked again: the file must still be the one that was downloaded.
    if (it == checked_.constEnd() || Sha256OfFile(PathOf(name)) != it.value()) return false;
    proc::StartOptions options;
    options.workingFolder = folder_;
    options.belowNormalPriority = false;
    return proc::Start(PathOf(name), args, options) != 0;
}

} // namespace fw::help
