#include "framework/help/update_answer.h"

#include "base/convert.h"
#include "platform/html/document.h"

namespace fw::help {

UpdateAnswer ParseUpdateAnswer(const QByteArray &html) {
    UpdateAnswer a;
    const auto doc = html::Document::parseOnce(QString(), QString::fromUtf8(html));
    struct Meta {
        QLatin1String name;
        QString *content;
        QString *title;
        bool seen;
    } metas[] = {{QLatin1String("retcode"), &a.retcode, nullptr, false},
                 {QLatin1String("href"), &a.href, nullptr, false},
                 {QLatin1String("message"), &a.message, &a.messageTitle, false},
                 {QLatin1String("codeversion"), &a.codeVersion, nullptr, false},
                 {QLatin1String("signature"), &a.signature, nullptr, false}};
    // The first meta element of each name counts.
    for (const int e : doc->findByTagName(QStringLiteral("meta"))) {
        const std::optional<QString> name = doc->attribute(e, QStringLiteral("name"));
        if (!name) continue;
        for (Meta &m : metas)
            if (!m.seen && *name == m.name) {
                m.seen = true;
                *m.content = doc->attribute(e, QStringLiteral("content")).value_or(QString());
                if (m.title) *m.title = doc->attribute(e, QStringLiteral("title")).value_or(QString());
            }
    }
    bool haveCode = false;
    for (int e = 0; e < doc->elementCount(); ++e) {
        const QString id = doc->id(e);
        if (!haveCode && id == u"code") {
            haveCode = true;
            // The signed text: raw for <script type="text/plain">, line ends as the parser reads them.
            a.code = doc->innerSource(e);
        }
        if (id == u"update") a.update = true;
    }
    return a;
}

double RetcodeDays(const QString &retcode) {
    const qsizetype first = retcode.indexOf(u';');
    if (first < 0) return 1;
    const qsizetype next = retcode.indexOf(u';', first + 1);
    return vb::Val(retcode.mid(first + 1, next < 0 ? -1 : next - first - 1));
}

} // namespace fw::help
