#pragma once
// A read-only snapshot of an HTML document shown by a window: parsed once, then read by the
// web-page provider and by the definitions' scripts. Elements are numbered in document
// order; the elements under an element follow it as one run of numbers.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct GumboInternalNode;

namespace html {

// One frame as a window hands it over: path "0", or "0,1" for a frame inside frame 0;
// html empty when the frame's document is not handed over (another origin).
struct FrameData {
    QString path, name, url, html;
    bool handedOver = true;
};
struct DocumentData {
    QString url;
    std::optional<QString> title; // none: taken from the first <title> element
    QString html;
    QList<FrameData> frames; // in document order
};

// What a document's script may ask of the page it came from.
class DocumentActions {
public:
    virtual ~DocumentActions() = default;
    // framePath: "" for the window's own document, else the frame indexes joined by ",".
    virtual bool reload(const QString &framePath) = 0;
    // element: the element's id, or its index under the body when it has none.
    virtual bool click(const QString &framePath, const QString &element) = 0;
};

class Document;
struct FrameBuilder;
struct ParsedHtml;

struct Frame {
    QString name, url;
    std::shared_ptr<Document> document; // null when not handed over
};

// Finds the document of a frame element from its raw src (fixture folders): its HTML, or none.
using FrameLoader = std::function<std::optional<QString>(const QString &src)>;
// The same giving the document as UTF-8.
using FrameBytesLoader = std::function<std::optional<QByteArray>(const QString &src)>;

class Document {
public:
    // Parses the data and its frames. actions may be null (reload and click then fail).
    static std::shared_ptr<Document> parse(const DocumentData &data,
                                           std::shared_ptr<DocumentActions> actions = nullptr);
    // Parses html whose frames are its <iframe> and <frame> elements in document order, each
    // named by its name attribute, its address src resolved against the document's, its
    // document what loader gives for src. Frames nest at most 8 deep.
    static std::shared_ptr<Document> parseWithFrames(const QString &url, std::optional<QString> title,
                                                     const QString &html, const FrameLoader &loader,
                                                     std::shared_ptr<DocumentActions> actions = nullptr);
    // The same on UTF-8 markup (files as they are read). Markup handed in as the very bytes
    // of an earlier call is found in the parse cache without being compared.
    static std::shared_ptr<Document> parseWithFrames(const QString &url, std::optional<QString> title,
                                                     const QByteArray &utf8, const FrameBytesLoader &loader,
                                                     std::shared_ptr<DocumentActions> actions = nullptr);
    // Parses markup that is read once, such as the answer to a request: it is not kept in the
    // parse cache, and its frames are not read.
    static std::shared_ptr<Document> parseOnce(const QString &url, const QString &html);
    ~Document();
    // Parsed markup is kept for a few documents, so a page that did not change is not parsed
    // again when it is read at the next poll (also as the parent of a changed frame).
    static void ClearParseCache();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    QString url() const { return url_; }
    QString title() const { return title_; }
    QString framePath() const { return framePath_; }
    const QList<Frame> &frames() const { return frames_; }
    // The frame by index (0-based) or by name; nullptr when there is none.
    const Frame *frame(int index) const;
    const Frame *frameByName(const QString &name) const;

    // Elements: 0 .. elementCount()-1 in document order; -1 stands for none.
    int elementCount() const;
    int body() const;
    // The elements under e (not e itself) are subtreeBegin(e) .. subtreeEnd(e)-1.
    int subtreeBegin(int e) const { return e + 1; }
    int subtreeEnd(int e) const;
    QString tagName(int e) const; // upper case, as the document object model gives it
    // An attribute's value; none when the element lacks it.
    std::optional<QString> attribute(int e, const QString &name) const;
    QString id(int e) const { return attribute(e, QStringLiteral("id")).value_or(QString()); }
    QString innerText(int e) const;
    QString innerHTML(int e) const;
    // innerHTML with CR LF and lone CR made LF, as the parser reads its input: for a script or
    // style element, its raw text.
    QString innerSource(int e) const;
    // src or href as an absolute address, resolved against <base href> or the document's address.
    QString resolvedUrl(int e, const QString &attributeName) const;
    // Elements under `under` (or in the whole document for -1) whose id or name equals key.
    std::vector<int> findByIdOrName(const QString &key, int under = -1) const;
    std::vector<int> findByTagName(const QString &tag, int under = -1) const;

    bool reload() const;
    bool click(int e) const;
    // The same markup at the same address, in its frames too: nothing on the page changed.
    bool sameMarkup(const Document &other) const;

private:
    friend struct FrameBuilder;
    Document() = default;
    const GumboInternalNode *node(int e) const;

    std::shared_ptr<const ParsedHtml> parsed_; // shared by snapshots of the same markup
    QString url_, title_, baseUrl_, framePath_;
    QList<Frame> frames_;
    std::shared_ptr<DocumentActions> actions_;
};

} // namespace html
