#include "web-host/host_code_scan.h"

#include <QVariant>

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

QString ScriptElementsQuery() {
    return QStringLiteral(R"JS((function () {
  var out = [];
  var list = document.getElementsByTagName('script');
  for (var i = 0; i < list.length; ++i) {
    var s = list[i];
    out.push([s.hasAttribute('name'), s.hasAttribute('index'), s.getAttribute('name') || '',
              s.getAttribute('index') || '', s.innerHTML]);
  }
  try { document.body.style.setProperty('zoom', '100%', 'important'); } catch (e) {}
  return out;
})())JS");
}

QList<ScriptElement> ScriptElementsFromQuery(const QVariant &answer) {
    QList<ScriptElement> out;
    for (const QVariant &row : answer.toList()) {
        const QVariantList r = row.toList();
        if (r.size() < 5) continue;
        out.append({r[0].toBool(), r[1].toBool(), r[2].toString(), r[3].toString(), r[4].toString()});
    }
    return out;
}

} // namespace webhost
