// The fixture desktop: a folder of windows.ini (the input's first field) and files (name and
// content fields after it); its windows, their documents read twice (the second time from
// the cache), their actions, and file names asked of the folder that must never reach a
// file outside it.
#include "fuzz/document_walk.h"
#include "fuzz/fuzz_input.h"
#include "platform/desktop/fixture_desktop.h"

#include <QDir>
#include <QFile>

namespace {

const QByteArray kOutside = "outside the folder";

// A file name of the folder from any text: letters, digits, '.', '-', '_', one sub-folder.
QString fileName(const QString &raw) {
    QString n;
    for (QChar c : raw)
        if (c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_' || c == u'/') n += c;
    const QStringList parts = n.split(u'/', Qt::SkipEmptyParts);
    n = parts.mid(0, 2).join(u'/');
    if (n.isEmpty() || n.startsWith(u'.') || n.contains(QLatin1String("/.")) ||
        n == QLatin1String("windows.ini"))
        return QString();
    return n;
}

// False when the name is taken by a folder (or a file stands where its folder would be).
bool write(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 32768) return -1;
    fuzz::Fields in(data, size);
    const QString outside = fuzz::ScratchFile(QStringLiteral("secret.html"), kOutside);
    QDir folder(fuzz::ScratchFile(QStringLiteral("desktop")));
    folder.removeRecursively();
    folder.mkpath(QStringLiteral("."));
    if (!write(folder.filePath(QStringLiteral("windows.ini")), in.bytes()))
        fuzz::Fail("scratch folder not writable");
    QStringList asked;
    while (!in.atEnd()) {
        const QString raw = in.text();
        asked << raw;
        const QString name = fileName(raw);
        const QByteArray content = in.bytes();
        if (!name.isEmpty()) write(folder.filePath(name), content);
    }

    desktop::FixtureDesktop desk(folder.path());
    for (int round = 0; round < 2; ++round) {
        for (const desktop::PublishedWindow &w : desk.windows()) {
            const auto doc = desk.document(w.path);
            if (!doc) continue;
            if (round == 0) fuzz::WalkDocument(*doc);
            doc->reload();
            if (doc->body() >= 0) doc->click(doc->body());
        }
    }
    asked << QStringLiteral("../secret.html") << QStringLiteral("./../secret.html") << outside;
    for (const QString &name : asked) {
        const std::optional<QByteArray> bytes = desk.readFile(name);
        FUZZ_CHECK(!bytes || *bytes != kOutside, name);
    }
    return 0;
}
