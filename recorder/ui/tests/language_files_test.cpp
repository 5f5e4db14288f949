// The shipped language files: a key that stands twice makes every start show a message box.
#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(LanguageFiles, HoldEachKeyOnce) {
    const QDir data(QStringLiteral(SONVALE_SOURCE_DIR "/data"));
    const QStringList files = data.entryList({QStringLiteral("*.lang")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile f(data.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QSet<QString> seen;
        for (const QByteArray &raw : f.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            const int eq = int(line.indexOf(u'='));
            if (line.isEmpty() || line.startsWith(u';') || eq <= 0) continue;
            const QString key = line.left(eq).trimmed().toLower();
            EXPECT_FALSE(seen.contains(key)) << "key " << key.toStdString() << " stands twice";
            seen.insert(key);
        }
    }
}

} // namespace
