#pragma once
// Host code: the inner HTML of script elements named "browser" that carry an index, collected
// from a completed page into the window's one text per browser.
#include <QList>
#include <QString>
#include <QStringList>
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

// One document of a page: the top one (path "") or a frame ("0", "0,1": indices into the
// frames of each window), with its script elements.
struct PageDocument {
    QString path, url;
    QList<ScriptElement> scripts;
};

// The page script (run in our own script world) that lists the documents from the one at
// framePath down, those it can reach (same origin), each frame before the document holding
// it, so the holding document comes last.
QString DocumentsQuery(const QString &framePath);
// Its answer as documents.
QList<PageDocument> DocumentsFromQuery(const QVariant &answer);
// The page script that sets the body's zoom of the documents at these paths to 100%.
QString ZoomScript(const QStringList &framePaths);
// The window of the frame at framePath as script text ("window.frames[0].frames[1]"); empty
// when the path is no such text.
QString FrameExpression(const QString &framePath);

} // namespace webhost
