// The HTML snapshot: a page and the documents of its frames (the fields of the input after
// the page, in the order the page asks for them), every element read, then a script run
// over the document objects the definitions' scripts see.
#include "fuzz/document_walk.h"
#include "fuzz/fuzz_input.h"
#include "platform/html/script_objects.h"
#include "platform/script/script_control.h"

#include <QMap>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 32768) return -1;
    fuzz::Fields in(data, size);
    const QString script = in.text();
    const QString url = in.text();
    const QString page = in.text();
    QList<QString> frameHtml;
    while (!in.atEnd()) frameHtml << in.text();
    // The same src always gives the same document, as a folder of files would.
    QMap<QString, std::optional<QString>> bySrc;
    const html::FrameLoader loader = [&](const QString &src) -> std::optional<QString> {
        if (!bySrc.contains(src))
            bySrc[src] = frameHtml.isEmpty() ? std::nullopt : std::optional<QString>(frameHtml.takeFirst());
        return bySrc.value(src);
    };
    const auto doc = html::Document::parseWithFrames(url, std::nullopt, page, loader);
    FUZZ_CHECK(doc != nullptr);
    fuzz::WalkDocument(*doc);

    // The same markup handed over whole, as a window publishes it.
    html::DocumentData handed;
    handed.url = url;
    handed.title = QStringLiteral("t");
    handed.html = page;
    for (qsizetype i = 0; i < bySrc.size() && i < 4; ++i)
        handed.frames.append({QString::number(i), QStringLiteral("f%1").arg(i), url,
                              bySrc.values().at(i).value_or(QString()), bySrc.values().at(i).has_value()});
    if (const auto again = html::Document::parse(handed)) fuzz::WalkDocument(*again);

    if (!script.isEmpty()) {
        script::ScriptControl sc;
        sc.setTimeout(2000);
        sc.setStepLimit(20000);
        sc.addObject(QStringLiteral("document"), html::DocumentObject(doc), true);
        sc.executeStatement(script);
    }
    return 0;
}
