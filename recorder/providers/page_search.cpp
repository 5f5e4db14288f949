#include "recorder/providers/page_search.h"
#include "base/like.h"

namespace providers {

namespace {
const QString kDocumentHostClass = QStringLiteral("Internet Explorer_Server");
constexpr int kMaxWindowText = 255;
} // namespace

QString ReadWindowText(const QString &text) {
    return text.left(kMaxWindowText);
}

DocumentPtr GetDocumentFromWindow(desktop::WindowTree &tree, desktop::WindowHandle window) {
    if (window == 0) return nullptr;
    return tree.document(window);
}

DocumentPtr FindDocument(desktop::WindowTree &tree, const QString &windowClass, const QString &titlePattern,
                         const QString &docTitlePattern, const QString &urlPattern) {
    for (desktop::WindowHandle top : tree.topLevelWindows()) {
        if (!windowClass.isEmpty() && tree.className(top) != windowClass) continue;
        if (!titlePattern.isEmpty() && !vb::Like(ReadWindowText(tree.text(top)), titlePattern)) continue;
        for (desktop::WindowHandle child : desktop::Descendants(tree, top)) {
            if (ReadWindowText(tree.className(child)) != kDocumentHostClass) continue;
            DocumentPtr doc = GetDocumentFromWindow(tree, child);
            if (!doc) continue;
            // Both tests run, as the pattern of each must be sound.
            const bool urlMatches = vb::Like(doc->url(), urlPattern);
            const bool titleMatches = vb::Like(doc->title(), docTitlePattern);
            if (urlMatches && titleMatches) return doc;
        }
    }
    return nullptr;
}

desktop::WindowHandle FindWindowByPattern(desktop::WindowTree &tree, const QString &classPattern,
                                          const QString &titlePattern) {
    auto matches = [&](desktop::WindowHandle w) {
        const bool titleMatches = vb::Like(ReadWindowText(tree.text(w)), titlePattern);
        const bool classMatches = vb::Like(ReadWindowText(tree.className(w)), classPattern);
        return titleMatches && classMatches;
    };
    for (desktop::WindowHandle top : tree.topLevelWindows()) {
        if (matches(top)) return top;
        for (desktop::WindowHandle child : desktop::Descendants(tree, top))
            if (matches(child)) return child;
    }
    return 0;
}

} // namespace providers
