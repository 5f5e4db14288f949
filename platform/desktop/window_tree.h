#pragma once
// The windows of the desktop as the web-page provider searches them: top-level windows in
// the system's order, their children, class names, texts, and the document a window shows.
#include "platform/html/document.h"
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

namespace desktop {

using WindowHandle = std::uint64_t; // 0: no window

class WindowTree {
public:
    virtual ~WindowTree() = default;
    // Reads the windows afresh; handles of an earlier reading are no longer valid.
    virtual void refresh() = 0;
    virtual QList<WindowHandle> topLevelWindows() const = 0;
    virtual QList<WindowHandle> children(WindowHandle window) const = 0;
    virtual QString className(WindowHandle window) const = 0;
    virtual QString text(WindowHandle window) const = 0;
    // The document the window shows; null when it has none or does not answer in time.
    virtual std::shared_ptr<const html::Document> document(WindowHandle window) = 0;
};

// Every descendant of a window, depth first: a child, then its children, then the next child.
QList<WindowHandle> Descendants(const WindowTree &tree, WindowHandle window);

} // namespace desktop
