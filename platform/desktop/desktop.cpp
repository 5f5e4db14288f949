#include "platform/desktop/desktop.h"
#include "platform/desktop/bus_windows.h"
#include "platform/desktop/fixture_desktop.h"
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QFileInfo>
#include <algorithm>
#include <chrono>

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

namespace {

bool SameDocument(const PublishedDocument &a, const PublishedDocument &b) {
    return a.url == b.url && a.title == b.title && a.html == b.html && SameFrames(a.frames, b.frames);
}

bool Ready(const std::shared_future<std::shared_ptr<const html::Document>> &f, QDeadlineTimer deadline) {
    const qint64 left = std::max<qint64>(0, deadline.remainingTime());
    return f.wait_for(std::chrono::milliseconds(left)) == std::future_status::ready;
}

} // namespace

std::shared_ptr<const html::Document> SnapshotCache::get(const QString &key, const PublishedDocument &doc,
                                                         std::shared_ptr<html::DocumentActions> actions,
                                                         QDeadlineTimer deadline) {
    auto it = entries_.find(key);
    if (it != entries_.end() && it->doc && SameDocument(it->data, doc)) return it->doc;
    constexpr int kMaxEntries = 32;
    if (it == entries_.end()) {
        if (entries_.size() >= kMaxEntries) entries_.clear();
        it = entries_.insert(key, Entry{});
    }
    Entry &e = *it;
    if (e.parsingData && !SameDocument(*e.parsingData, doc)) {
        // One parse at a time for each window: a page that changed while the one before is
        // still being parsed is parsed once that is done.
        if (!Ready(e.parsing, QDeadlineTimer(0))) return e.doc;
        e.parsingData.reset();
    }
    if (!e.parsingData) {
        e.parsingData = doc;
        e.parsing =
            std::async(std::launch::async, [data = ToDocumentData(doc), actions = std::move(actions)] {
                return std::shared_ptr<const html::Document>(html::Document::parse(data, actions));
            }).share();
    }
    if (!Ready(e.parsing, deadline)) return e.doc;
    e.doc = e.parsing.get();
    e.data = *e.parsingData;
    e.parsingData.reset();
    e.parsing = {};
    return e.doc;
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
    documents_.reset();
    for (WindowSource *s : own_) addSource(s);
    if (fixture_) {
        addSource(fixture_.get());
        return;
    }
    if (!bus_ || !bus_->isConnected()) return;
    // One reading of the bus and the documents it finds take at most this long together,
    // whatever the programs on it do.
    poll_ = QDeadlineTimer(kPollMs);
    QDBusConnectionInterface *iface = bus_->interface();
    const QDBusReply<QStringList> names = iface ? iface->registeredServiceNames() : QDBusReply<QStringList>();
    if (!names.isValid()) return;
    const DesktopBusReader reader(*bus_);
    QStringList peers;
    for (const QString &name : names.value())
        if (name.startsWith(QLatin1String(kServicePrefix))) peers << name;
    peers.sort();
    last_.keepPeers(peers);
    last_.calls.keepPrograms(names.value());
    BusRound round(*bus_, poll_, last_.calls);
    std::vector<int> calls;
    for (const QString &peer : peers) calls.push_back(round.send(peer + QStringLiteral("\nwindows"), reader.windowsCall(peer)));
    auto players = std::make_unique<MprisWindows>(*bus_, cache_, last_, poll_);
    players->ask(round, names.value());
    std::vector<PeerWindows *> peerSources;
    for (qsizetype i = 0; i < peers.size(); ++i) {
        const QDBusMessage reply = round.reply(calls[std::size_t(i)]);
        auto source = std::make_unique<PeerWindows>(reader, peers[i], cache_, last_, reply, poll_);
        peerSources.push_back(source.get());
        busSources_.push_back(std::move(source));
    }
    // The pages of all peers come in together, within a time of their own.
    documents_.emplace(*bus_, QDeadlineTimer(std::min<qint64>(kReplyTimeoutMs, poll_.remainingTime())),
                       last_.calls);
    for (PeerWindows *p : peerSources) p->askDocuments(*documents_);
    busSources_.push_back(std::move(players));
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
