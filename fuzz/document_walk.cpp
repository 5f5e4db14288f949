#include "fuzz/document_walk.h"

#include "fuzz/fuzz_input.h"

#include <algorithm>

namespace fuzz {

namespace {

bool holds(const std::vector<int> &found, int e) {
    return std::find(found.begin(), found.end(), e) != found.end();
}

} // namespace

void WalkDocument(const html::Document &doc, int depth) {
    FUZZ_CHECK(depth <= 16);
    const int count = doc.elementCount();
    FUZZ_CHECK(count >= 0);
    const int body = doc.body();
    FUZZ_CHECK(body >= -1 && body < count);
    for (int e = 0; e < count; ++e) {
        const int end = doc.subtreeEnd(e);
        FUZZ_CHECK(end >= doc.subtreeBegin(e) && end <= count,
                   QStringLiteral("element %1 ends at %2").arg(e).arg(end));
        // Subtrees nest: one that starts inside e ends inside it.
        for (int c = e + 1; c < end; c = doc.subtreeEnd(c)) FUZZ_CHECK(doc.subtreeEnd(c) <= end);
        const QString tag = doc.tagName(e);
        FUZZ_CHECK(holds(doc.findByTagName(tag), e), tag);
        const QString id = doc.id(e);
        if (!id.isEmpty()) FUZZ_CHECK(holds(doc.findByIdOrName(id), e), id);
        doc.attribute(e, QStringLiteral("name"));
        doc.innerText(e);
        doc.innerHTML(e);
        doc.resolvedUrl(e, QStringLiteral("src"));
        doc.resolvedUrl(e, QStringLiteral("href"));
    }
    if (body >= 0) doc.findByTagName(QStringLiteral("a"), body);
    for (int i = 0; i < doc.frames().size(); ++i) {
        const html::Frame *f = doc.frame(i);
        FUZZ_CHECK(f != nullptr);
        if (!f->name.isEmpty()) FUZZ_CHECK(doc.frameByName(f->name) != nullptr);
        if (f->document) WalkDocument(*f->document, depth + 1);
    }
    FUZZ_CHECK(doc.frame(int(doc.frames().size())) == nullptr);
}

} // namespace fuzz
