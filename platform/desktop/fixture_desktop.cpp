#include "platform/desktop/fixture_desktop.h"
#include "platform/ini/ini.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <sys/stat.h>
#include <time.h>

namespace desktop {

namespace {

constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
// Longer than the clock tick of any file system a fixture lives on: a file last written this
// long before it was looked at gets a new time stamp from any later write.
constexpr qint64 kSettleNs = 2'000'000'000;
// Files kept read; a folder with more names read than this starts over.
constexpr qsizetype kMaxCachedFiles = 256;

qint64 Ns(const timespec &t) {
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

bool SameBytes(const std::optional<QByteArray> &a, const std::optional<QByteArray> &b) {
    if (!a || !b) return !a && !b;
    return a->isSharedWith(*b) || *a == *b;
}

// The path of a name relative to the folder; none for names that leave it.
std::optional<QString> PathIn(const QString &folder, const QString &relative) {
    if (relative.isEmpty() || relative.startsWith(u'/') || relative.startsWith(u'\\')) return std::nullopt;
    if (relative.contains(QLatin1String("://")) || relative.contains(u':')) return std::nullopt;
    const QStringList parts = relative.split(u'/');
    for (const QString &p : parts)
        if (p == QLatin1String("..")) return std::nullopt;
    return QDir(folder).filePath(relative);
}

bool ValidPath(const QString &path) {
    static const QRegularExpression re(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return re.match(path).hasMatch();
}

QString ParentOf(const QString &path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot < 0 ? QString() : path.left(dot);
}

class FixtureActions : public html::DocumentActions {
public:
    FixtureActions(FixtureDesktop *desktop, QString path) : desktop_(desktop), path_(std::move(path)) {}
    bool reload(const QString &framePath) override { return desktop_->reload(path_, framePath); }
    bool click(const QString &framePath, const QString &element) override {
        return desktop_->click(path_, framePath, element);
    }

private:
    FixtureDesktop *desktop_;
    QString path_;
};

} // namespace

FixtureDesktop::FixtureDesktop(QString folder) : folder_(std::move(folder)) {}

std::optional<QByteArray> FixtureDesktop::readFile(const QString &relative) const {
    const std::optional<QString> path = PathIn(folder_, relative);
    if (!path) return std::nullopt;
    QFile f(*path);
    const QFileInfo info(f);
    if (!info.isFile() || info.size() > kMaxFileBytes) return std::nullopt;
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // A buffer of the size the file has (one byte more tells that it grew), not of the cap.
    QByteArray bytes = f.read(info.size() + 1);
    if (bytes.size() > info.size()) bytes += f.read(kMaxFileBytes + 1 - bytes.size());
    if (bytes.size() > kMaxFileBytes) return std::nullopt;
    return bytes;
}

std::optional<QByteArray> FixtureDesktop::currentFile(const QString &relative) {
    const std::optional<QString> path = PathIn(folder_, relative);
    if (!path) return std::nullopt;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    struct stat st {};
    if (::stat(QFile::encodeName(*path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > kMaxFileBytes) {
        files_.remove(relative);
        return std::nullopt;
    }
    const FileStamp stamp{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), Ns(st.st_mtim),
                          Ns(st.st_ctim)};
    if (const auto it = files_.constFind(relative);
        it != files_.constEnd() && it->settled && it->stamp == stamp)
        return it->bytes;
    std::optional<QByteArray> bytes = readFile(relative);
    if (!files_.contains(relative) && files_.size() >= kMaxCachedFiles) files_.clear();
    CachedFile &c = files_[relative];
    // Bytes equal to the last read stay the same array, which the parse cache knows at once.
    if (!SameBytes(c.bytes, bytes)) c.bytes = std::move(bytes);
    c.stamp = stamp;
    c.settled = c.bytes && c.bytes->size() == stamp.size &&
                std::max(stamp.modifiedNs, stamp.changedNs) + kSettleNs < Ns(now);
    return c.bytes;
}

QList<PublishedWindow> FixtureDesktop::windows() {
    // The same bytes as at the last search give the same windows: they are not read again
    // key by key.
    std::optional<QByteArray> bytes = currentFile(QStringLiteral("windows.ini"));
    if (bytes && windowsIni_ && SameBytes(windowsIni_, bytes)) return windows_;
    windowsIni_ = std::move(bytes);
    entries_.clear();
    const QString ini = QDir(folder_).filePath(QStringLiteral("windows.ini"));
    // Sections in file order; a child counts only when its parent was taken.
    QStringList order;
    QHash<QString, QStringList> childrenOf;
    QStringList tops;
    for (const QString &section : ini::SectionNames(ini)) {
        if (!section.startsWith(QLatin1String("Window "), Qt::CaseInsensitive)) continue;
        const QString path = section.mid(7).trimmed();
        if (!ValidPath(path) || entries_.contains(path)) continue;
        const QString parent = ParentOf(path);
        if (!parent.isEmpty() && !entries_.contains(parent)) continue;
        WindowEntry e;
        e.window.path = path;
        e.window.className = ini::GetString(ini, section, QStringLiteral("Class"), QString());
        if (e.window.className.isEmpty()) continue;
        e.window.text = ini::GetString(ini, section, QStringLiteral("Text"), QString());
        e.document = ini::GetString(ini, section, QStringLiteral("Document"), QString());
        e.url = ini::GetString(ini, section, QStringLiteral("URL"), QString());
        const QStringList keys = ini::KeyNames(ini, section);
        if (keys.contains(QStringLiteral("Title"), Qt::CaseInsensitive))
            e.title = ini::GetString(ini, section, QStringLiteral("Title"), QString());
        e.hung = ini::GetInt(ini, section, QStringLiteral("Hung"), 0) == 1;
        entries_.insert(path, e);
        if (parent.isEmpty())
            tops << path;
        else
            childrenOf[parent] << path;
    }
    QList<PublishedWindow> out;
    std::function<void(const QString &)> add = [&](const QString &path) {
        out << entries_.value(path).window;
        for (const QString &child : childrenOf.value(path)) add(child);
    };
    for (const QString &top : tops) add(top);
    windows_ = out;
    return out;
}

bool FixtureDesktop::stillCurrent(const Parsed &p) {
    for (auto it = p.files.begin(); it != p.files.end(); ++it) {
        if (!SameBytes(currentFile(it.key()), it.value())) return false;
    }
    return true;
}

std::shared_ptr<const html::Document> FixtureDesktop::document(const QString &path) {
    const auto it = entries_.constFind(path);
    if (it == entries_.constEnd() || it->hung || it->document.isEmpty()) return nullptr;
    const WindowEntry &e = *it;
    const std::optional<QByteArray> top = currentFile(e.document);
    if (!top) return nullptr;
    const auto cached = parsed_.constFind(path);
    if (cached != parsed_.constEnd() && SameBytes(cached->files.value(e.document), top) && cached->doc &&
        cached->doc->url() == e.url && stillCurrent(*cached) &&
        (!e.title || cached->doc->title() == *e.title))
        return cached->doc;

    Parsed p;
    p.files.insert(e.document, *top);
    // Frame files are named relative to the folder, as the page names them. Files that did
    // not change come as the bytes parsed before and are not parsed again.
    auto loader = [this, &p](const QString &src) -> std::optional<QByteArray> {
        const std::optional<QByteArray> bytes = currentFile(src.trimmed());
        p.files.insert(src.trimmed(), bytes);
        return bytes;
    };
    p.doc = html::Document::parseWithFrames(e.url, e.title, *top, loader,
                                            std::make_shared<FixtureActions>(this, path));
    parsed_.insert(path, p);
    return p.doc;
}

bool FixtureDesktop::append(const QStringList &fields) const {
    QFile log(QDir(folder_).filePath(QStringLiteral("actions.log")));
    if (!log.open(QIODevice::Append)) return false;
    const QByteArray line = (fields.join(u'\t') + u'\n').toUtf8();
    return log.write(line) == line.size();
}

bool FixtureDesktop::reload(const QString &path, const QString &framePath) {
    if (!entries_.contains(path)) return false;
    return append({QStringLiteral("reload"), path, framePath});
}

bool FixtureDesktop::click(const QString &path, const QString &framePath, const QString &element) {
    if (!entries_.contains(path)) return false;
    return append({QStringLiteral("click"), path, framePath, element});
}

} // namespace desktop
