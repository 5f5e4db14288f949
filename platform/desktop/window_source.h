#pragma once
// One place windows come from (the program's own, a fixture folder, a bus peer, the media
// players): its windows as dotted paths ("1", "1.1") and what each can do.
#include "platform/desktop/desktop_publisher.h"
#include "platform/html/document.h"
#include <QDeadlineTimer>
#include <QHash>
#include <future>
#include <memory>
#include <optional>

namespace desktop {

class WindowSource {
public:
    virtual ~WindowSource() = default;
    // Top-level windows in order, each followed by its children.
    virtual QList<PublishedWindow> windows() = 0;
    // The document of a window; null when none. Its reload and click reach this window.
    virtual std::shared_ptr<const html::Document> document(const QString &path) = 0;
    virtual bool reload(const QString &path, const QString &framePath) = 0;
    virtual bool click(const QString &path, const QString &framePath, const QString &element) = 0;
};

// A document handed over whole (published by a peer), kept parsed while it stays the same.
// Markup is parsed on a thread of its own: a document whose parse is not done by the
// deadline is, for now, the one parsed before under that key (none at first), as a window
// busy with a page still shows the page before; a later call finds it parsed.
class SnapshotCache {
public:
    std::shared_ptr<const html::Document> get(const QString &key, const PublishedDocument &doc,
                                              std::shared_ptr<html::DocumentActions> actions,
                                              QDeadlineTimer deadline = QDeadlineTimer(kParseWaitMs));
    // The document last parsed under key; null when none is kept.
    std::shared_ptr<const html::Document> last(const QString &key) const;
    void forget(const QString &key) { entries_.remove(key); }

    static constexpr int kParseWaitMs = 200;

private:
    using Parsed = std::shared_future<std::shared_ptr<const html::Document>>;
    struct Entry {
        PublishedDocument data; // of doc
        std::shared_ptr<const html::Document> doc;
        std::optional<PublishedDocument> parsingData; // of parsing
        Parsed parsing;
    };
    QHash<QString, Entry> entries_;
};

html::DocumentData ToDocumentData(const PublishedDocument &doc);

} // namespace desktop
