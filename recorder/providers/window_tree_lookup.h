#pragma once
// Window lookup on the desktop's window tree, read afresh at each search.
#include "platform/desktop/window_tree.h"
#include "recorder/providers/window_lookup.h"

namespace providers {

class WindowTreeLookup : public WindowLookup {
public:
    explicit WindowTreeLookup(desktop::WindowTree &tree) : tree_(tree) {}
    bool TopLevelWindowExists(const QString &className, const QString &text) override {
        tree_.refresh();
        for (const desktop::WindowHandle w : tree_.topLevelWindows())
            if (tree_.className(w) == className && tree_.text(w) == text) return true;
        return false;
    }

private:
    desktop::WindowTree &tree_;
};

} // namespace providers
