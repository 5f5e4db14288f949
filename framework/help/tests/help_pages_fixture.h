#pragma once
// A program folder with the shipped help pages, page list and language files, for tests
// that open the real help window.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <functional>

namespace fw::help::testing {

// Copies data/Help, data/Sonvale.nav and the language files of the source tree into folder.
inline void CopyShippedHelp(const QString &folder) {
    const QString data = QStringLiteral(SONVALE_SOURCE_DIR "/data");
    QDirIterator it(data + QStringLiteral("/Help"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = folder + from.mid(data.size());
        QDir().mkpath(QFileInfo(to).path());
        QFile::copy(from, to);
    }
    for (const char *f : {"Sonvale.nav", "english.lang", "deutsch.lang"})
        QFile::copy(data + u'/' + QString::fromLatin1(f), folder + u'/' + QString::fromLatin1(f));
}

inline void WriteFile(const QString &path, const QByteArray &content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(content);
}

// Runs script in the page's own world and waits for its result.
inline QVariant RunInPage(QWebEnginePage *page, const QString &script, int timeoutMs = 10000) {
    QVariant result;
    bool done = false;
    page->runJavaScript(script, QWebEngineScript::MainWorld, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done; }, timeoutMs);
    return result;
}

} // namespace fw::help::testing
