// The answer page is parsed with gumbo here; the document snapshots of platform/html can take
// this over once they serve the help window too.
#include "framework/help/update_answer.h"

#include "base/convert.h"

#include <gumbo.h>

#include <cstring>
#include <functional>

namespace fw::help {

namespace {

const char *Attribute(const GumboElement &e, const char *name) {
    const GumboAttribute *a = gumbo_get_attribute(&e.attributes, name);
    return a ? a->value : nullptr;
}

// Where the source of a node ends: its end tag, else the end of its last descendant.
std::size_t SourceEnd(const GumboNode *node) {
    if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
        const GumboElement &e = node->v.element;
        if (e.original_end_tag.length) return e.end_pos.offset;
        for (unsigned i = e.children.length; i-- > 0;) {
            const std::size_t end = SourceEnd(static_cast<const GumboNode *>(e.children.data[i]));
            if (end != std::string::npos) return end;
        }
        return e.original_tag.length ? e.start_pos.offset + e.original_tag.length : std::string::npos;
    }
    if (node->type == GUMBO_NODE_DOCUMENT) return std::string::npos;
    const GumboText &t = node->v.text;
    return t.original_text.length ? t.start_pos.offset + t.original_text.length : std::string::npos;
}

// The element's content as it stands in the source (the inner HTML; raw text for a script).
QString InnerSource(const QByteArray &source, const GumboNode *node) {
    const GumboElement &e = node->v.element;
    if (!e.original_tag.length) return {};
    const std::size_t begin = e.start_pos.offset + e.original_tag.length;
    std::size_t end = e.original_end_tag.length ? e.end_pos.offset : SourceEnd(node);
    if (end == std::string::npos || end < begin || end > std::size_t(source.size())) end = begin;
    return QString::fromUtf8(source.constData() + begin, qsizetype(end - begin));
}

void Visit(const GumboNode *node, const std::function<void(const GumboNode *)> &f) {
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE &&
        node->type != GUMBO_NODE_DOCUMENT)
        return;
    if (node->type != GUMBO_NODE_DOCUMENT) f(node);
    const GumboVector &children =
        node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) Visit(static_cast<const GumboNode *>(children.data[i]), f);
}

} // namespace

UpdateAnswer ParseUpdateAnswer(const QByteArray &html) {
    UpdateAnswer a;
    GumboOutput *out =
        gumbo_parse_with_options(&kGumboDefaultOptions, html.constData(), std::size_t(html.size()));
    if (!out) return a;
    bool haveCode = false;
    struct Meta {
        const char *name;
        QString *content;
        QString *title;
        bool seen;
    } metas[] = {{"retcode", &a.retcode, nullptr, false},
                 {"href", &a.href, nullptr, false},
                 {"message", &a.message, &a.messageTitle, false},
                 {"codeversion", &a.codeVersion, nullptr, false},
                 {"signature", &a.signature, nullptr, false}};
    Visit(out->document, [&](const GumboNode *node) {
        const GumboElement &e = node->v.element;
        if (e.tag == GUMBO_TAG_META) {
            const char *name = Attribute(e, "name");
            for (Meta &m : metas)
                if (name && !m.seen && std::strcmp(name, m.name) == 0) {
                    m.seen = true;
                    *m.content = QString::fromUtf8(Attribute(e, "content"));
                    if (m.title) *m.title = QString::fromUtf8(Attribute(e, "title"));
                }
        }
        const char *id = Attribute(e, "id");
        if (!id) return;
        if (!haveCode && std::strcmp(id, "code") == 0) {
            haveCode = true;
            a.code = InnerSource(html, node);
        }
        if (std::strcmp(id, "update") == 0) a.update = true;
    });
    gumbo_destroy_output(&kGumboDefaultOptions, out);
    // Line ends as an HTML parser gives them.
    a.code.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    a.code.replace(u'\r', u'\n');
    return a;
}

double RetcodeDays(const QString &retcode) {
    const qsizetype first = retcode.indexOf(u';');
    if (first < 0) return 1;
    const qsizetype next = retcode.indexOf(u';', first + 1);
    return vb::Val(retcode.mid(first + 1, next < 0 ? -1 : next - first - 1));
}

} // namespace fw::help
