#include "platform/html/document.h"
#include "platform/html/nesting.h"
#include <QHash>
#include <QMutex>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <gumbo.h>

namespace html {

namespace {

// A U+FEFF that starts a text is part of it, as in a browser (getElementById finds an id
// that starts with one only when asked with it); fromUtf8 alone would drop it.
QString Utf8(const char *s, qsizetype n) {
    if (n < 3 || std::memcmp(s, "\xEF\xBB\xBF", 3) != 0) return QString::fromUtf8(s, n);
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8(QByteArrayView(s, n));
}
QString Utf8(const char *s) {
    return Utf8(s, qsizetype(std::strlen(s)));
}
QString Utf8(const GumboStringPiece &p) {
    return Utf8(p.data, qsizetype(p.length));
}

bool IsSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Collapses ASCII whitespace runs to one blank and strips both ends.
QString Simplified(const QString &s) {
    QString out;
    out.reserve(s.size());
    bool blank = false;
    for (QChar c : s) {
        if (IsSpace(c)) {
            blank = !out.isEmpty();
            continue;
        }
        if (blank) out += u' ';
        blank = false;
        out += c;
    }
    return out;
}

bool IsBlock(GumboTag t) {
    switch (t) {
    case GUMBO_TAG_P:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_MAIN:
        return true;
    default:
        return false;
    }
}

bool IsHidden(GumboTag t) {
    return t == GUMBO_TAG_SCRIPT || t == GUMBO_TAG_STYLE || t == GUMBO_TAG_NOSCRIPT ||
           t == GUMBO_TAG_TEMPLATE || t == GUMBO_TAG_HEAD || t == GUMBO_TAG_TITLE;
}

// The visible text as a reader of the page sees it: blanks collapsed, block elements on
// lines of their own.
class TextBuilder {
public:
    void text(const char *utf8) {
        for (QChar c : Utf8(utf8)) {
            if (IsSpace(c)) {
                blank_ = true;
                continue;
            }
            if (lineBreak_ && !out_.isEmpty())
                out_ += u'\n';
            else if (blank_ && !out_.isEmpty() && !out_.endsWith(u'\n'))
                out_ += u' ';
            lineBreak_ = blank_ = false;
            out_ += c;
        }
    }
    void breakLine() {
        lineBreak_ = true;
        blank_ = false;
    }
    void hardBreak() {
        out_ += u'\n';
        lineBreak_ = blank_ = false;
    }
    void walk(const GumboNode *n) {
        if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_CDATA) {
            text(n->v.text.text);
            return;
        }
        if (n->type == GUMBO_NODE_WHITESPACE) {
            blank_ = true;
            return;
        }
        if (n->type != GUMBO_NODE_ELEMENT) return;
        const GumboTag t = n->v.element.tag;
        if (IsHidden(t)) return;
        if (t == GUMBO_TAG_BR) {
            hardBreak();
            return;
        }
        const bool block = IsBlock(t);
        if (block) breakLine();
        const GumboVector &kids = n->v.element.children;
        for (unsigned i = 0; i < kids.length; ++i) walk(static_cast<const GumboNode *>(kids.data[i]));
        if (block) breakLine();
        if (t == GUMBO_TAG_TD || t == GUMBO_TAG_TH) blank_ = true;
    }
    QString result() const { return out_; }

private:
    QString out_;
    bool blank_ = false;
    bool lineBreak_ = false;
};

// Where a node's source text ends (offset into the source), or npos when it has none.
std::size_t SourceEnd(const GumboNode *n) {
    if (n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE) {
        const GumboElement &el = n->v.element;
        if (el.original_end_tag.length) return el.end_pos.offset + el.original_end_tag.length;
        for (unsigned i = el.children.length; i-- > 0;) {
            const std::size_t end = SourceEnd(static_cast<const GumboNode *>(el.children.data[i]));
            if (end != std::string::npos) return end;
        }
        if (el.original_tag.length) return el.start_pos.offset + el.original_tag.length;
        return std::string::npos;
    }
    if (n->type == GUMBO_NODE_DOCUMENT) return std::string::npos;
    if (!n->v.text.original_text.data) return std::string::npos;
    return n->v.text.start_pos.offset + n->v.text.original_text.length;
}

} // namespace

constexpr int kMaxFrameDepth = 8;

// Markup parsed once: the tree, its elements in document order and where each one's run of
// descendants ends.
struct ParsedHtml {
    QByteArray source; // as valid UTF-8, what the tree was parsed from
    GumboOutput *output = nullptr;
    std::vector<const GumboNode *> nodes;
    std::vector<int> ends;
    // The elements of each id and name value, in document order: lookups do not walk the tree.
    QHash<QByteArray, std::vector<int>> byIdOrName;
    std::vector<int> frameElements; // <iframe> and <frame>, in document order
    int body = -1;
    QString title, baseHref;

    // Bytes that are not valid UTF-8 are read as a QString reads them, each bad sequence
    // one replacement character, so that every text of the tree is what a QString holds.
    // Markup that nests too deep is read up to the tag that goes too deep.
    explicit ParsedHtml(const QByteArray &utf8)
        : source(utf8.isValidUtf8() ? utf8 : QString::fromUtf8(utf8).toUtf8()) {
        if (const qsizetype tooDeep = TooDeepFrom(source); tooDeep >= 0) source.truncate(tooDeep);
        output =
            gumbo_parse_with_options(&kGumboDefaultOptions, source.constData(), std::size_t(source.size()));
        build();
    }
    ~ParsedHtml() { gumbo_destroy_output(&kGumboDefaultOptions, output); }
    ParsedHtml(const ParsedHtml &) = delete;
    ParsedHtml &operator=(const ParsedHtml &) = delete;
    void build();
};

namespace {

// The last few parsed markups, newest first, each by the bytes it was handed in as.
struct CachedParse {
    QByteArray key;
    std::shared_ptr<const ParsedHtml> parsed;
};
std::vector<CachedParse> &ParseCache() {
    static std::vector<CachedParse> cache;
    return cache;
}

// Documents are parsed on more than one thread; the parse itself runs unlocked.
QMutex &ParseCacheLock() {
    static QMutex lock;
    return lock;
}

std::shared_ptr<const ParsedHtml> Parse(const QByteArray &utf8) {
    constexpr std::size_t kCached = 8;
    auto &cache = ParseCache();
    {
        const QMutexLocker locked(&ParseCacheLock());
        for (std::size_t i = 0; i < cache.size(); ++i) {
            if (!cache[i].key.isSharedWith(utf8) && cache[i].key != utf8) continue;
            // Keyed by the caller's array from now on: its next call with it is not compared.
            CachedParse hit{utf8, cache[i].parsed};
            cache.erase(cache.begin() + std::ptrdiff_t(i));
            cache.insert(cache.begin(), hit);
            return hit.parsed;
        }
    }
    auto parsed = std::make_shared<const ParsedHtml>(utf8);
    const QMutexLocker locked(&ParseCacheLock());
    cache.insert(cache.begin(), CachedParse{utf8, parsed});
    if (cache.size() > kCached) cache.pop_back();
    return parsed;
}

std::shared_ptr<const ParsedHtml> Parse(const QString &html) {
    return Parse(html.toUtf8());
}

} // namespace

void Document::ClearParseCache() {
    const QMutexLocker locked(&ParseCacheLock());
    ParseCache().clear();
}

struct FrameBuilder {
    static std::shared_ptr<Document> parse(const DocumentData &data, std::shared_ptr<DocumentActions> actions,
                                           const QString &framePath, const QList<FrameData> &allFrames,
                                           int depth);
    static std::shared_ptr<Document> load(const QString &url, std::optional<QString> title,
                                          const QByteArray &utf8, const FrameBytesLoader &loader,
                                          std::shared_ptr<DocumentActions> actions, const QString &framePath,
                                          int depth);
    static std::shared_ptr<Document> bare(const QString &url, std::optional<QString> title,
                                          std::shared_ptr<const ParsedHtml> parsed,
                                          std::shared_ptr<DocumentActions> actions, const QString &framePath);
};

std::shared_ptr<Document> Document::parseWithFrames(const QString &url, std::optional<QString> title,
                                                    const QString &html, const FrameLoader &loader,
                                                    std::shared_ptr<DocumentActions> actions) {
    const FrameBytesLoader bytes = [&loader](const QString &src) -> std::optional<QByteArray> {
        const std::optional<QString> child = loader(src);
        if (!child) return std::nullopt;
        return child->toUtf8();
    };
    return FrameBuilder::load(url, std::move(title), html.toUtf8(), bytes, std::move(actions), QString(), 0);
}

std::shared_ptr<Document> Document::parseWithFrames(const QString &url, std::optional<QString> title,
                                                    const QByteArray &utf8, const FrameBytesLoader &loader,
                                                    std::shared_ptr<DocumentActions> actions) {
    return FrameBuilder::load(url, std::move(title), utf8, loader, std::move(actions), QString(), 0);
}

std::shared_ptr<Document> Document::parseOnce(const QString &url, const QString &html) {
    return FrameBuilder::bare(url, std::nullopt, std::make_shared<const ParsedHtml>(html.toUtf8()), nullptr,
                              QString());
}

std::shared_ptr<Document> FrameBuilder::bare(const QString &url, std::optional<QString> title,
                                             std::shared_ptr<const ParsedHtml> parsed,
                                             std::shared_ptr<DocumentActions> actions,
                                             const QString &framePath) {
    std::shared_ptr<Document> doc(new Document());
    doc->parsed_ = std::move(parsed);
    doc->url_ = url;
    doc->framePath_ = framePath;
    doc->actions_ = std::move(actions);
    doc->title_ = title ? *title : doc->parsed_->title;
    const QString &base = doc->parsed_->baseHref;
    doc->baseUrl_ = base.isEmpty() ? url : QUrl(url).resolved(QUrl(base)).toString(QUrl::FullyEncoded);
    return doc;
}

std::shared_ptr<Document> FrameBuilder::load(const QString &url, std::optional<QString> title,
                                             const QByteArray &utf8, const FrameBytesLoader &loader,
                                             std::shared_ptr<DocumentActions> actions,
                                             const QString &framePath, int depth) {
    std::shared_ptr<Document> doc = bare(url, std::move(title), Parse(utf8), actions, framePath);
    int k = 0;
    for (const int e : doc->parsed_->frameElements) {
        const QString path = framePath.isEmpty() ? QString::number(k) : framePath + u',' + QString::number(k);
        ++k;
        Frame frame{doc->attribute(e, QStringLiteral("name")).value_or(QString()),
                    doc->resolvedUrl(e, QStringLiteral("src")), nullptr};
        const std::optional<QString> src = doc->attribute(e, QStringLiteral("src"));
        if (src && depth + 1 <= kMaxFrameDepth) {
            if (const std::optional<QByteArray> child = loader(*src))
                frame.document = load(frame.url, std::nullopt, *child, loader, actions, path, depth + 1);
        }
        doc->frames_ << frame;
    }
    return doc;
}

std::shared_ptr<Document> Document::parse(const DocumentData &data,
                                          std::shared_ptr<DocumentActions> actions) {
    return FrameBuilder::parse(data, std::move(actions), QString(), data.frames, 0);
}

std::shared_ptr<Document> FrameBuilder::parse(const DocumentData &data,
                                              std::shared_ptr<DocumentActions> actions,
                                              const QString &framePath, const QList<FrameData> &allFrames,
                                              int depth) {
    std::shared_ptr<Document> doc = bare(data.url, data.title, Parse(data.html), actions, framePath);
    if (depth < kMaxFrameDepth) {
        const QString prefix = framePath.isEmpty() ? QString() : framePath + u',';
        for (const FrameData &f : allFrames) {
            if (!f.path.startsWith(prefix)) continue;
            const QString rest = f.path.mid(prefix.size());
            if (rest.isEmpty() || rest.contains(u',')) continue;
            Frame frame{f.name, f.url, nullptr};
            if (f.handedOver) {
                DocumentData child{f.url, std::nullopt, f.html, {}};
                frame.document = parse(child, actions, f.path, allFrames, depth + 1);
            }
            doc->frames_ << frame;
        }
    }
    return doc;
}

Document::~Document() = default;

const GumboNode *Document::node(int e) const {
    return parsed_->nodes[std::size_t(e)];
}
int Document::elementCount() const {
    return int(parsed_->nodes.size());
}
int Document::body() const {
    return parsed_->body;
}
int Document::subtreeEnd(int e) const {
    return parsed_->ends[std::size_t(e)];
}

const Frame *Document::frame(int i) const {
    return i >= 0 && i < frames_.size() ? &frames_[i] : nullptr;
}

const Frame *Document::frameByName(const QString &name) const {
    for (const Frame &f : frames_)
        if (f.name == name) return &f;
    return nullptr;
}

QString Document::tagName(int e) const {
    const GumboElement &el = node(e)->v.element;
    if (el.tag != GUMBO_TAG_UNKNOWN) return Utf8(gumbo_normalized_tagname(el.tag)).toUpper();
    GumboStringPiece piece = el.original_tag;
    gumbo_tag_from_original_text(&piece);
    return Utf8(piece).toUpper();
}

std::optional<QString> Document::attribute(int e, const QString &name) const {
    const GumboAttribute *a = gumbo_get_attribute(&node(e)->v.element.attributes, name.toUtf8().constData());
    if (!a) return std::nullopt;
    return Utf8(a->value);
}

QString Document::innerText(int e) const {
    TextBuilder b;
    const GumboVector &kids = node(e)->v.element.children;
    if (IsHidden(node(e)->v.element.tag) && node(e)->v.element.tag != GUMBO_TAG_HEAD) {
        for (unsigned i = 0; i < kids.length; ++i) {
            const auto *k = static_cast<const GumboNode *>(kids.data[i]);
            if (k->type == GUMBO_NODE_TEXT || k->type == GUMBO_NODE_WHITESPACE) b.text(k->v.text.text);
        }
        return b.result();
    }
    for (unsigned i = 0; i < kids.length; ++i) b.walk(static_cast<const GumboNode *>(kids.data[i]));
    return b.result();
}

QString Document::innerHTML(int e) const {
    const GumboElement &el = node(e)->v.element;
    if (!el.original_tag.length) return {};
    const std::size_t begin = el.start_pos.offset + el.original_tag.length;
    std::size_t end = el.original_end_tag.length ? el.end_pos.offset : SourceEnd(node(e));
    if (end == std::string::npos || end < begin) end = begin;
    return Utf8(parsed_->source.constData() + begin, qsizetype(end - begin));
}

QString Document::innerSource(int e) const {
    QString s = innerHTML(e);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    return s;
}

QString Document::resolvedUrl(int e, const QString &attributeName) const {
    const std::optional<QString> v = attribute(e, attributeName);
    if (!v) return {};
    const QString raw = v->trimmed();
    if (baseUrl_.isEmpty()) return raw;
    return QUrl(baseUrl_).resolved(QUrl(raw)).toString(QUrl::FullyEncoded);
}

std::vector<int> Document::findByIdOrName(const QString &key, int under) const {
    const auto it = parsed_->byIdOrName.constFind(key.toUtf8());
    if (it == parsed_->byIdOrName.cend()) return {};
    const int begin = under < 0 ? 0 : subtreeBegin(under);
    const int end = under < 0 ? elementCount() : subtreeEnd(under);
    const auto first = std::lower_bound(it->begin(), it->end(), begin);
    const auto last = std::lower_bound(first, it->end(), end);
    return std::vector<int>(first, last);
}

std::vector<int> Document::findByTagName(const QString &tag, int under) const {
    std::vector<int> out;
    const int begin = under < 0 ? 0 : subtreeBegin(under);
    const int end = under < 0 ? elementCount() : subtreeEnd(under);
    const bool any = tag == QLatin1String("*");
    for (int i = begin; i < end; ++i)
        if (any || tagName(i).compare(tag, Qt::CaseInsensitive) == 0) out.push_back(i);
    return out;
}

bool Document::sameMarkup(const Document &other) const {
    if (parsed_ != other.parsed_ || url_ != other.url_ || title_ != other.title_ ||
        frames_.size() != other.frames_.size())
        return false;
    for (qsizetype i = 0; i < frames_.size(); ++i) {
        const std::shared_ptr<Document> &a = frames_[i].document, &b = other.frames_[i].document;
        if (bool(a) != bool(b) || (a && !a->sameMarkup(*b))) return false;
    }
    return true;
}

bool Document::reload() const {
    return actions_ && actions_->reload(framePath_);
}

bool Document::click(int e) const {
    if (!actions_) return false;
    QString ref = id(e);
    if (ref.isEmpty() && body() >= 0 && e > body() && e < subtreeEnd(body()))
        ref = QString::number(e - body() - 1);
    if (ref.isEmpty()) return false;
    return actions_->click(framePath_, ref);
}

void ParsedHtml::build() {
    // Pre-order walk; ends is filled once an element's subtree is done.
    struct Item {
        const GumboNode *node;
        int index;
        unsigned next;
    };
    std::vector<Item> path;
    QString firstTitle;
    bool titleSeen = false;
    auto visit = [&](const GumboNode *n) {
        if (n->type != GUMBO_NODE_ELEMENT && n->type != GUMBO_NODE_TEMPLATE) return;
        const int idx = int(nodes.size());
        nodes.push_back(n);
        ends.push_back(idx + 1);
        const GumboVector &attrs = n->v.element.attributes;
        for (unsigned a = 0; a < attrs.length; ++a) {
            const auto *attr = static_cast<const GumboAttribute *>(attrs.data[a]);
            if (qstrcmp(attr->name, "id") != 0 && qstrcmp(attr->name, "name") != 0) continue;
            std::vector<int> &list = byIdOrName[QByteArray(attr->value)];
            if (list.empty() || list.back() != idx) list.push_back(idx);
        }
        const GumboTag t = n->v.element.tag;
        if (t == GUMBO_TAG_IFRAME || t == GUMBO_TAG_FRAME) frameElements.push_back(idx);
        if (t == GUMBO_TAG_BODY && body < 0) body = idx;
        if (t == GUMBO_TAG_FRAMESET && body < 0) body = idx;
        if (t == GUMBO_TAG_TITLE && !titleSeen) {
            titleSeen = true;
            const GumboVector &kids = n->v.element.children;
            for (unsigned i = 0; i < kids.length; ++i) {
                const auto *k = static_cast<const GumboNode *>(kids.data[i]);
                if (k->type == GUMBO_NODE_TEXT || k->type == GUMBO_NODE_WHITESPACE)
                    firstTitle += Utf8(k->v.text.text);
            }
        }
        if (t == GUMBO_TAG_BASE && baseHref.isEmpty()) {
            if (const GumboAttribute *href = gumbo_get_attribute(&n->v.element.attributes, "href"))
                baseHref = Utf8(href->value);
        }
        path.push_back({n, idx, 0});
    };
    path.push_back({output->document, -1, 0});
    while (!path.empty()) {
        Item &top = path.back();
        const GumboVector &kids = top.node->type == GUMBO_NODE_DOCUMENT ? top.node->v.document.children
                                                                        : top.node->v.element.children;
        if (top.next >= kids.length) {
            if (top.index >= 0) ends[top.index] = int(nodes.size());
            path.pop_back();
            continue;
        }
        const auto *child = static_cast<const GumboNode *>(kids.data[top.next++]);
        visit(child);
    }
    title = Simplified(firstTitle);
}

} // namespace html
