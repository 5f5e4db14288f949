#pragma once
// Whether a top-level window of another program is on the desktop, found by its class name
// and its text, both compared exactly.
#include <QString>

namespace providers {

class WindowLookup {
public:
    virtual ~WindowLookup() = default;
    virtual bool TopLevelWindowExists(const QString &className, const QString &text) = 0;
};

} // namespace providers
