#pragma once
// Host code: the inner HTML of script elements named "browser" that carry an index, collected
// from a completed page into the window's one text per browser.
#include <QList>
#include <QString>
#include <array>

namespace webhost {

constexpr int kBrowserCount = 3;
using HostCodeTable = std::array<QString, kBrowserCount>;

struct ScriptElement {
    bool hasName = false, hasIndex = false;
    QString name, index, innerHtml;
};

// Examines the elements in document order and overwrites the entries they name; an index
// outside 0 to 2 (or not a number) stops the scan there.
void CollectHostCode(const QList<ScriptElement> &elements, HostCodeTable &hostCode);

// The page script (run in our own script world) that lists the document's script elements
// as [hasName, hasIndex, name, index, innerHTML] and sets the body's zoom to 100%.
QString ScriptElementsQuery();
// Its answer (a QVariant list of lists) as elements.
QList<ScriptElement> ScriptElementsFromQuery(const QVariant &answer);

} // namespace webhost
