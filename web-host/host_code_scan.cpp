#include "web-host/host_code_scan.h"

#include <QVariant>
#include <QVariantList>

namespace webhost {

void CollectHostCode(const QList<ScriptElement> &elements, HostCodeTable &hostCode) {
    for (const ScriptElement &e : elements) {
        if (!e.hasName || !e.hasIndex) continue;
        bool ok = false;
        const int index = e.index.trimmed().toInt(&ok);
        if (!ok || index < 0 || index >= kBrowserCount) return;
        if (e.name.compare(QLatin1String("browser"), Qt::CaseInsensitive) == 0) hostCode[index] = e.innerHtml;
    }
}

QString FrameExpression(const QString &framePath) {
    QString expr = QStringLiteral("window");
    if (framePath.isEmpty()) return expr;
    for (const QString &part : framePath.split(u',')) {
        bool ok = false;
        const int i = part.toInt(&ok);
        if (!ok || i < 0) return {};
        expr += QStringLiteral(".frames[%1]").arg(i);
    }
    return expr;
}

QString DocumentsQuery(const QString &framePath) {
    const QString root = FrameExpression(framePath);
    if (root.isEmpty()) return QStringLiteral("[]");
    return QStringLiteral(R"JS((function (root, rootPath) {
  var out = [];
  function walk(win, path) {
    var doc;
    try { doc = win.document; if (!doc || !doc.documentElement) return; } catch (e) { return; }
    for (var i = 0; i < win.frames.length; ++i)
      walk(win.frames[i], path === '' ? String(i) : path + ',' + i);
    var scripts = [], list = doc.getElementsByTagName('script');
    for (var j = 0; j < list.length; ++j) {
      var s = list[j];
      scripts.push([s.hasAttribute('name'), s.hasAttribute('index'), s.getAttribute('name') || '',
                    s.getAttribute('index') || '', s.innerHTML]);
    }
    out.push([path, String(win.location.href), scripts]);
  }
  try { walk(root, rootPath); } catch (e) {}
  return out;
})(%1, '%2'))JS")
        .arg(root, framePath);
}

QList<PageDocument> DocumentsFromQuery(const QVariant &answer) {
    QList<PageDocument> out;
    for (const QVariant &d : answer.toList()) {
        const QVariantList doc = d.toList();
        if (doc.size() < 3) continue;
        PageDocument page{doc[0].toString(), doc[1].toString(), {}};
        for (const QVariant &row : doc[2].toList()) {
            const QVariantList r = row.toList();
            if (r.size() < 5) continue;
            page.scripts.append(
                {r[0].toBool(), r[1].toBool(), r[2].toString(), r[3].toString(), r[4].toString()});
        }
        out.append(page);
    }
    return out;
}

QString ZoomScript(const QStringList &framePaths) {
    QString js;
    for (const QString &path : framePaths) {
        const QString win = FrameExpression(path);
        if (!win.isEmpty())
            js += QStringLiteral("try { %1.document.body.style.setProperty('zoom', '100%', 'important'); } "
                                 "catch (e) {}\n")
                      .arg(win);
    }
    return js;
}

} // namespace webhost
