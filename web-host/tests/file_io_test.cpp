// FileIO: confined to the data and temporary folders, never through a link, and the rules of
// its members.
#include "web-host/file_io.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace webhost;

namespace {

struct Folders {
    QTemporaryDir root;
    QString data = root.filePath(QStringLiteral("data"));
    QString temp = root.filePath(QStringLiteral("tmp"));
    QString outside = root.filePath(QStringLiteral("outside"));
    std::shared_ptr<ConfinedFolders> confined;
    Folders() {
        QDir().mkpath(outside);
        confined = std::make_shared<ConfinedFolders>(data, temp);
        write(outside + QStringLiteral("/secret.txt"), "secret\n");
        QDir().mkpath(data + QStringLiteral("/sub"));
    }
    static void write(const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

} // namespace

TEST(FileIOAccess, NamesInsideWorkAndEverythingElseFails) {
    Folders f;
    QFile::link(f.outside, f.data + QStringLiteral("/linkdir"));
    QFile::link(f.outside + QStringLiteral("/secret.txt"), f.data + QStringLiteral("/linkfile.txt"));
    struct Case {
        QString name;
        QString lands; // "" when the name must be refused
    } cases[] = {
        {QStringLiteral("plain.txt"), f.data + QStringLiteral("/plain.txt")},
        {QStringLiteral("sub\\back.txt"), f.data + QStringLiteral("/sub/back.txt")},
        {f.data + QStringLiteral("/sub/../full.txt"), f.data + QStringLiteral("/full.txt")},
        {f.temp + QStringLiteral("/t.txt"), f.temp + QStringLiteral("/t.txt")},
        {QStringLiteral("../outside/new.txt"), QString()},
        {QStringLiteral("..\\outside\\new.txt"), QString()},
        {QStringLiteral("sub/../../outside/new.txt"), QString()},
        {f.outside + QStringLiteral("/new.txt"), QString()},
        {QStringLiteral("/etc/passwd"), QString()},
        {QStringLiteral("linkdir/new.txt"), QString()},
        {QStringLiteral("linkfile.txt"), QString()},
        {QStringLiteral("missing/dir/new.txt"), QString()},
    };
    for (const Case &c : cases) {
        auto io = std::make_shared<FileIO>(f.confined);
        const QString made = io->CreateFile(c.name);
        EXPECT_EQ(made, c.lands) << c.name.toStdString();
        if (!made.isEmpty()) {
            EXPECT_TRUE(io->WriteLine(QStringLiteral("x")));
            EXPECT_TRUE(io->CloseFile());
            EXPECT_EQ(Folders::read(made), QByteArray("x\r\n"));
        } else {
            EXPECT_FALSE(io->WriteLine(QStringLiteral("x"))) << c.name.toStdString();
        }
        auto reader = std::make_shared<FileIO>(f.confined);
        if (c.lands.isEmpty()) {
            EXPECT_FALSE(reader->OpenFile(c.name, 1)) << c.name.toStdString();
        }
    }
    EXPECT_EQ(Folders::read(f.outside + QStringLiteral("/secret.txt")), QByteArray("secret\n"));
    EXPECT_FALSE(QFile::exists(f.outside + QStringLiteral("/new.txt")));
}

TEST(FileIOAccess, LinkSwappedInAfterTheFileWasMadeIsRefused) {
    Folders f;
    auto io = std::make_shared<FileIO>(f.confined);
    const QString name = io->CreateFile(QStringLiteral("sub/swap.txt"));
    ASSERT_FALSE(name.isEmpty());
    io->WriteLine(QStringLiteral("mine"));
    io->CloseFile();
    // The file, and then its folder, become links to the outside.
    QFile::remove(name);
    ASSERT_TRUE(QFile::link(f.outside + QStringLiteral("/secret.txt"), name));
    EXPECT_FALSE(io->OpenFile(QString(), 1));
    EXPECT_FALSE(io->OpenFile(QString(), 2));
    QDir(f.data + QStringLiteral("/sub")).removeRecursively();
    ASSERT_TRUE(QFile::link(f.outside, f.data + QStringLiteral("/sub")));
    EXPECT_FALSE(io->OpenFile(QStringLiteral("sub/secret.txt"), 1));
    EXPECT_TRUE(io->CreateFile(QStringLiteral("sub/secret.txt")).isEmpty());
    EXPECT_EQ(Folders::read(f.outside + QStringLiteral("/secret.txt")), QByteArray("secret\n"));
}

TEST(FileIOMembers, TemporaryFilesGoWithTheirObject) {
    Folders f;
    QString made;
    {
        auto io = std::make_shared<FileIO>(f.confined);
        made = io->CreateFile(QStringLiteral(".log"));
        ASSERT_FALSE(made.isEmpty());
        EXPECT_TRUE(made.startsWith(f.temp + QStringLiteral("/rad")));
        EXPECT_TRUE(made.endsWith(QStringLiteral(".tmp.log")));
        EXPECT_TRUE(io->IsTempFile());
        EXPECT_EQ(Folders::read(made), QByteArray());
        EXPECT_TRUE(io->CloseFile()); // closed before the object goes: still deleted
    }
    EXPECT_FALSE(QFile::exists(made));
    {
        auto io = std::make_shared<FileIO>(f.confined);
        made = io->CreateFile(QString());
        EXPECT_TRUE(made.endsWith(QStringLiteral(".tmp")));
        EXPECT_TRUE(io->WriteStream(QStringLiteral("a")));
    }
    EXPECT_FALSE(QFile::exists(made));
    // A temporary file first, then a named one with the same object: the named one stays.
    QString named;
    {
        auto io = std::make_shared<FileIO>(f.confined);
        made = io->CreateFile(QStringLiteral(".txt"));
        named = io->CreateFile(QStringLiteral("kept.txt"));
        EXPECT_FALSE(io->IsTempFile());
    }
    EXPECT_FALSE(QFile::exists(made));
    EXPECT_TRUE(QFile::exists(named));
    // A "." suffix with a separator is refused.
    auto io = std::make_shared<FileIO>(f.confined);
    EXPECT_TRUE(io->CreateFile(QStringLiteral("./x.txt")).isEmpty());
    EXPECT_TRUE(io->CreateFile(QStringLiteral(".\\..\\x.txt")).isEmpty());
}

TEST(FileIOMembers, StreamsModesAndFailures) {
    Folders f;
    Folders::write(f.data + QStringLiteral("/old.txt"), "old content\n");
    auto io = std::make_shared<FileIO>(f.confined);
    // CreateFile replaces; the stream is for writing, so ReadLine gives nothing.
    EXPECT_EQ(io->CreateFile(QStringLiteral("old.txt")), f.data + QStringLiteral("/old.txt"));
    EXPECT_TRUE(io->WriteLine(QStringLiteral("één")));
    EXPECT_TRUE(io->WriteStream(QStringLiteral("two")));
    EXPECT_EQ(io->ReadLine(), QString());
    EXPECT_TRUE(io->CloseFile());
    EXPECT_FALSE(io->CloseFile());
    EXPECT_EQ(Folders::read(f.data + QStringLiteral("/old.txt")), QStringLiteral("één\r\ntwo").toUtf8());

    EXPECT_TRUE(io->OpenFile(QStringLiteral("old.txt"))); // no mode: reading
    EXPECT_FALSE(io->WriteLine(QStringLiteral("no")));
    EXPECT_EQ(io->ReadStream(2), QStringLiteral("éé"));
    EXPECT_EQ(io->ReadLine(), QStringLiteral("n"));
    EXPECT_EQ(io->ReadAll(), QStringLiteral("two"));
    EXPECT_EQ(io->ReadLine(), QString());

    EXPECT_TRUE(io->OpenFile(QStringLiteral("old.txt"), 8));
    EXPECT_TRUE(io->WriteLine(QStringLiteral("")));
    EXPECT_TRUE(io->WriteLine(QStringLiteral("three")));
    EXPECT_TRUE(io->CloseFile());
    EXPECT_TRUE(io->OpenFile(QStringLiteral("old.txt"), 1));
    EXPECT_EQ(io->ReadAll(), QStringLiteral("één\r\ntwo\r\nthree\r\n"));

    EXPECT_FALSE(io->OpenFile(QStringLiteral("nothing.txt"), 1));
    EXPECT_FALSE(io->OpenFile(QStringLiteral("nothing.txt"), 2));
    EXPECT_FALSE(QFile::exists(f.data + QStringLiteral("/nothing.txt")));
    EXPECT_FALSE(io->OpenFile(QStringLiteral("old.txt"), 3));

    // DeleteFile needs an open file.
    EXPECT_FALSE(io->DeleteFile());
    EXPECT_TRUE(io->OpenFile(QStringLiteral("old.txt"), 1));
    EXPECT_TRUE(io->DeleteFile());
    EXPECT_FALSE(QFile::exists(f.data + QStringLiteral("/old.txt")));
    EXPECT_FALSE(io->DeleteFile());

    auto fresh = std::make_shared<FileIO>(f.confined);
    EXPECT_FALSE(fresh->OpenFile(QString()));
    EXPECT_EQ(fresh->ReadAll(), QString());
    fresh->SetFileName(QStringLiteral("set.txt"));
    EXPECT_EQ(fresh->CreateFile(QString()), f.data + QStringLiteral("/set.txt"));
    EXPECT_EQ(fresh->FileName(), f.data + QStringLiteral("/set.txt"));
}
