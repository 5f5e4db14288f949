#pragma once
// Searching the desktop for a station page: a document shown by a top-level window of a
// class and title, or any window of a class and title pattern. Patterns are Like patterns,
// letters compared exactly; a malformed one throws vb::PatternError when it is tested.
#include "platform/desktop/window_tree.h"

namespace providers {

using DocumentPtr = std::shared_ptr<const html::Document>;

// The document a window shows; null for window 0, no document, or no answer in time.
DocumentPtr GetDocumentFromWindow(desktop::WindowTree &tree, desktop::WindowHandle window);
// The first document of an "Internet Explorer_Server" window below a top-level window of
// windowClass (any class when empty) whose title matches titlePattern (any when empty),
// whose address matches urlPattern and whose title matches docTitlePattern.
DocumentPtr FindDocument(desktop::WindowTree &tree, const QString &windowClass, const QString &titlePattern,
                         const QString &docTitlePattern, const QString &urlPattern);
// The first window, top-level windows each followed by its descendants, whose text matches
// titlePattern and whose class matches classPattern; 0 when none.
desktop::WindowHandle FindWindowByPattern(desktop::WindowTree &tree, const QString &classPattern,
                                          const QString &titlePattern);
// A window's class name or text as the search reads it: at most 255 characters.
QString ReadWindowText(const QString &text);

} // namespace providers
