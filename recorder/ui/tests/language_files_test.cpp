// The shipped language files: a key that stands twice makes every start show a message box; a
// log text missing from one leaves English in that language's logs.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include "platform/ini/ini.h"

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

// Each log text the recorder and the offline encoder write stands in every language file, with the same parameters.
TEST(LanguageFiles, HoldEveryLogTextWithItsParameters) {
    const QDir data(QStringLiteral(SONVALE_SOURCE_DIR "/data"));
    const QString english = data.filePath(QStringLiteral("english.lang"));
    const auto parameters = [](const QString &text) {
        QStringList found;
        static const QRegularExpression re(QStringLiteral("%[0-9]"));
        for (const auto &m : re.globalMatch(text)) found << m.captured();
        found.sort();
        return found;
    };
    for (const char *key :
         {"languagetaken", "languagenochoice", "languageunattended", "encoderwait", "encoderstopped",
          "encoderstalled", "encoderkept", "ringoverrun", "marklost", "soundlost", "silencedeleted",
          "silencewaitdeleted", "encoderexit", "encodersignal", "encodernooutput", "encodershort",
          "wavmissing", "wavleft", "wavfolder", "wavfifo", "wavdevice", "wavsocket", "wavnotregular",
          "jobsignal", "jobended", "encodershortwav"}) {
        const QString own = ini::GetString(english, QString(), QLatin1String(key), QString(), 32767);
        ASSERT_FALSE(own.isEmpty()) << key;
        for (const QString &name : data.entryList({QStringLiteral("*.lang")}, QDir::Files)) {
            SCOPED_TRACE(name.toStdString() + " " + key);
            const QString text = ini::GetString(data.filePath(name), QString(), QLatin1String(key), QString(), 32767);
            EXPECT_FALSE(text.isEmpty());
            EXPECT_EQ(parameters(text), parameters(own)) << text.toStdString();
        }
    }
}

} // namespace
