#include "platform/riff/info_tags.h"
#include "platform/riff/tests/riff_bytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testprobe::Le32;

using namespace riff;

namespace {

QByteArray Sub(const char *id, const QByteArray &value) {
    QByteArray b = QByteArray(id, 4) + Le32(std::uint32_t(value.size())) + value;
    if (value.size() & 1) b += '\0';
    return b;
}

// A RIFF WAVE holding an empty data chunk and an INFO list with the given sub-chunks.
QByteArray WavWithInfo(const QByteArray &subChunks) {
    const QByteArray list = "LIST" + Le32(std::uint32_t(4 + subChunks.size())) + "INFO" + subChunks;
    const QByteArray body = "WAVE" + ("data" + Le32(0)) + list;
    return "RIFF" + Le32(std::uint32_t(body.size())) + body;
}

class InfoTagsTest : public ::testing::Test {
protected:
    QString write(const QByteArray &bytes) {
        const QString p = dir.filePath(QStringLiteral("f%1.wav").arg(++n));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    QTemporaryDir dir;
    int n = 0;
};

const QStringList kIds = {QStringLiteral("IGNR"), QStringLiteral("IART"), QStringLiteral("IALB"),
                          QStringLiteral("INAM")};

} // namespace

TEST_F(InfoTagsTest, ReadsEveryIdWhateverTheOrderInTheFile) {
    const QString p = write(WavWithInfo(Sub("INAM", "Song") + Sub("IALB", "Alb") + Sub("IART", "Art") +
                                        Sub("IGNR", "Radio \xC3\xA9t\xC3\xA9")));
    QStringList values;
    EXPECT_TRUE(ReadWavInfoTags(p, kIds, values));
    EXPECT_EQ(values, (QStringList{QStringLiteral("Radio été"), QStringLiteral("Art"), QStringLiteral("Alb"),
                                   QStringLiteral("Song")}));

    const auto list = ReadInfoList(p);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 4);
    EXPECT_EQ(list->at(0).id, MakeFourCC("INAM"));
    EXPECT_EQ(list->at(1).value, "Alb");
}

TEST_F(InfoTagsTest, BytesThatAreNoUtf8AreReadAsLatin1) {
    const QString p =
        write(WavWithInfo(Sub("IGNR", "Radio") + Sub("IART", "Caf\xE9") +
                          Sub("IALB", "\xC3\xA9t\xC3\xA9 \xC3") + Sub("INAM", "\xC3\xA9t\xC3\xA9")));
    QStringList values;
    EXPECT_TRUE(ReadWavInfoTags(p, kIds, values));
    EXPECT_EQ(values, (QStringList{QStringLiteral("Radio"), QStringLiteral("Caf\u00E9"),
                                   QStringLiteral("\u00C3\u00A9t\u00C3\u00A9 \u00C3"),
                                   QStringLiteral("\u00E9t\u00E9")}));
}

TEST_F(InfoTagsTest, EmptyValueIsReadAndAMissingOneStopsTheRead) {
    QStringList values;
    const QString emptyStation =
        write(WavWithInfo(Sub("IGNR", "") + Sub("IART", "A") + Sub("IALB", "") + Sub("INAM", "T")));
    EXPECT_TRUE(ReadWavInfoTags(emptyStation, kIds, values));
    EXPECT_EQ(values, (QStringList{QString(), QStringLiteral("A"), QString(), QStringLiteral("T")}));

    values.clear();
    const QString noTitle = write(WavWithInfo(Sub("IGNR", "St") + Sub("IART", "A") + Sub("IALB", "B")));
    EXPECT_FALSE(ReadWavInfoTags(noTitle, kIds, values));
    EXPECT_EQ(values,
              (QStringList{QStringLiteral("St"), QStringLiteral("A"), QStringLiteral("B"), QString()}));
}

TEST_F(InfoTagsTest, FilesWithoutAnInfoListGiveNothing) {
    QByteArray noList = "RIFF" + Le32(12) + "WAVE" + "data" + Le32(0);
    QStringList values;
    EXPECT_FALSE(ReadWavInfoTags(write(noList), kIds, values));
    EXPECT_FALSE(ReadInfoList(write(noList)).has_value());
    EXPECT_FALSE(ReadWavInfoTags(dir.filePath(QStringLiteral("none.wav")), kIds, values));
    EXPECT_FALSE(ReadInfoList(write("not a riff file at all")).has_value());
}

TEST_F(InfoTagsTest, SubChunkClaimingMoreThanTheListHoldsIsCutAtTheList) {
    // IART claims 1000 bytes; the list (and the file) hold 5 after its header.
    QByteArray subs = QByteArray("IART") + Le32(1000) + "Artis";
    const QString p = write(WavWithInfo(subs));
    const auto list = ReadInfoList(p);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1);
    EXPECT_EQ(list->at(0).value, "Artis");
}

TEST_F(InfoTagsTest, ValueEndsAtItsFirstNul) {
    const QString p =
        write(WavWithInfo(Sub("IGNR", QByteArray("Pop\0", 4)) + Sub("IART", QByteArray("A\0junk", 6)) +
                          Sub("IALB", QByteArray("\0", 1)) + Sub("INAM", "C")));
    QStringList values;
    EXPECT_TRUE(ReadWavInfoTags(p, kIds, values));
    EXPECT_EQ(values,
              (QStringList{QStringLiteral("Pop"), QStringLiteral("A"), QString(), QStringLiteral("C")}));
    const auto list = ReadInfoList(p);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->at(0).value, QByteArray("Pop\0", 4)); // the raw list keeps the bytes
}
