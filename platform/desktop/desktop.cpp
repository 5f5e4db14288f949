#include "platform/desktop/desktop.h"
#include "platform/desktop/bus_windows.h"
#include "platform/desktop/fixture_desktop.h"
#include <QFileInfo>

namespace desktop {

namespace {

bool SameFrames(const QList<PublishedFrame> &a, const QList<PublishedFrame> &b) {
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].path != b[i].path || a[i].name != b[i].name || a[i].url != b[i].url ||
            a[i].html != b[i].html)
            return false;
    return true;
}

} // namespace

html::DocumentData ToDocumentData(const PublishedDocument &doc) {
    html::DocumentData d{doc.url, doc.title, doc.html, {}};
    for (const PublishedFrame &f : doc.frames)
        d.frames << html::FrameData{f.path, f.name, f.url, f.html, !f.html.isEmpty()};
    return d;
}

std::shared_ptr<const html::Document> SnapshotCache::get(const QString &key, const PublishedDocument &doc,
                                                         std::shared_ptr<html::DocumentActions> actions) {
    const auto it = entries_.constFind(key);
    if (it != entries_.constEnd() && it->data.url == doc.url && it->data.title == doc.title &&
        it->data.html == doc.html && SameFrames(it->data.frames, doc.frames))
        return it->doc;
    constexpr int kMaxEntries = 32;
    if (entries_.size() >= kMaxEntries) entries_.clear();
    auto parsed = html::Document::parse(ToDocumentData(doc), std::move(actions));
    entries_.insert(key, Entry{doc, parsed});
    return parsed;
}

std::shared_ptr<const html::Document> SnapshotCache::last(const QString &key) const {
    const auto it = entries_.constFind(key);
    return it == entries_.constEnd() ? nullptr : it->doc;
}

QList<WindowHandle> Descendants(const WindowTree &tree, WindowHandle window) {
    QList<WindowHandle> out;
    for (WindowHandle child : tree.children(window)) {
        out << child;
        out << Descendants(tree, child);
    }
    return out;
}

Desktop::Desktop(QList<WindowSource *> ownWindows, QString fixtureFolder, std::optional<QDBusConnection> bus)
    : own_(std::move(ownWindows)), fixtureFolder_(std::move(fixtureFolder)), bus_(std::move(bus)) {
    if (!fixtureFolder_.isEmpty()) fixture_ = std::make_unique<FixtureDesktop>(fixtureFolder_);
}

Desktop::~Desktop() = default;

std::unique_ptr<Desktop> Desktop::FromEnvironment(QList<WindowSource *> ownWindows) {
    const QString folder = qEnvironmentVariable("SONVALE_DESKTOP");
    std::optional<QDBusConnection> bus;
    // Only a bus that is there: never one started on demand for us.
    const bool busKnown = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
                          QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus"));
    if (folder.isEmpty() && busKnown) {
        QDBusConnection session = QDBusConnection::sessionBus();
        if (session.isConnected()) bus = session;
    }
    return std::make_unique<Desktop>(std::move(ownWindows), folder, bus);
}

void Desktop::addSource(WindowSource *source) {
    QHash<QString, WindowHandle> byPath;
    for (const PublishedWindow &w : source->windows()) {
        if (w.className.isEmpty() || byPath.contains(w.path)) continue;
        const qsizetype dot = w.path.lastIndexOf(u'.');
        const QString parent = dot < 0 ? QString() : w.path.left(dot);
        if (!parent.isEmpty() && !byPath.contains(parent)) continue;
        const WindowHandle h = next_++;
        windows_.insert(h, Window{source, w.path, w.className, w.text, {}, false, nullptr});
        byPath.insert(w.path, h);
        if (parent.isEmpty())
            tops_ << h;
        else
            windows_[byPath.value(parent)].children << h;
    }
}

void Desktop::refresh() {
    windows_.clear();
    tops_.clear();
    busSources_.clear();
    for (WindowSource *s : own_) addSource(s);
    if (fixture_) {
        addSource(fixture_.get());
        return;
    }
    if (!bus_ || !bus_->isConnected()) return;
    const DesktopBusReader reader(*bus_);
    const QStringList peers = reader.peers();
    last_.keepPeers(peers);
    for (const QString &peer : peers)
        busSources_.push_back(std::make_unique<PeerWindows>(reader, peer, cache_, last_));
    busSources_.push_back(std::make_unique<MprisWindows>(*bus_, cache_, last_));
    for (auto &s : busSources_) addSource(s.get());
}

QList<WindowHandle> Desktop::children(WindowHandle window) const {
    const auto it = windows_.constFind(window);
    return it == windows_.constEnd() ? QList<WindowHandle>() : it->children;
}

QString Desktop::className(WindowHandle window) const {
    return windows_.value(window).className;
}

QString Desktop::text(WindowHandle window) const {
    return windows_.value(window).text;
}

std::shared_ptr<const html::Document> Desktop::document(WindowHandle window) {
    const auto it = windows_.find(window);
    if (it == windows_.end()) return nullptr;
    if (!it->documentRead) {
        it->documentRead = true;
        it->doc = it->source->document(it->path);
    }
    return it->doc;
}

} // namespace desktop
