// The registration tool as the recorder and users run it: its switches, exit statuses and
// the broadcast it sends after each call.
#include "tests/support/private_bus.h"
#include "wmp-plugin/tests/signal_counter.h"

#include "platform/registry/registry.h"

#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kRegisteredPluginKey =
    u"SOFTWARE\\Microsoft\\MediaPlayer\\UIPlugins\\{4DB2DDEA-226A-4791-9F22-D293B7105258}"_s;

class Regsvr : public ::testing::Test {
protected:
    void SetUp() override {
        QString whyNot;
        if (!bus.start(&whyNot)) GTEST_SKIP() << whyNot.toStdString();
        conn = std::make_unique<QDBusConnection>(bus.connect(u"regsvr-test"_s));
        ASSERT_TRUE(conn->isConnected());
        signals_ = std::make_unique<wmptest::SignalCounter>(*conn);
        qputenv("SONVALE_REGISTRY_DIR", QFile::encodeName(registry.path()));
    }
    void TearDown() override {
        signals_.reset();
        conn.reset();
        qunsetenv("SONVALE_REGISTRY_DIR");
    }

    struct Run {
        int status;
        QString out, err;
    };
    Run run(const QStringList &args) {
        QProcess p;
        QProcessEnvironment env = bus.environment();
        env.insert(u"SONVALE_REGISTRY_DIR"_s, registry.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(SONVALE_REGSVR), args);
        EXPECT_TRUE(p.waitForFinished(30000));
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    testsupport::PrivateBus bus;
    QTemporaryDir registry;
    std::unique_ptr<QDBusConnection> conn;
    std::unique_ptr<wmptest::SignalCounter> signals_;
};

TEST_F(Regsvr, RegistersAndUnregistersSilentlyAndTellsThePlayersEachTime) {
    const QString lib = QStringLiteral(SONVALE_PLUGIN);
    Run r = run({u"/s"_s, lib});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QString());
    EXPECT_TRUE(reg::KeyExists(reg::Hive::LocalMachine, kRegisteredPluginKey));
    EXPECT_EQ(signals_->count(), 1);

    r = run({u"/u"_s, u"/s"_s, lib});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_FALSE(reg::KeyExists(reg::Hive::LocalMachine, kRegisteredPluginKey));
    EXPECT_EQ(signals_->count(), 2);

    r = run({lib}); // not silent: it says so
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.contains(u"DllRegisterServer"_s) && r.out.contains(u"succeeded"_s))
        << r.out.toStdString();
    EXPECT_EQ(signals_->count(), 3);
}

TEST_F(Regsvr, EachFailureHasItsOwnExitStatus) {
    QTemporaryDir dir;
    QFile notALibrary(dir.filePath(u"plain.so"_s));
    ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
    notALibrary.write("not a library");
    notALibrary.close();
    const struct {
        QStringList args;
        int status;
        int broadcasts; // the call was made, so the players are told
    } cases[] = {
        {{}, 1, 0},
        {{u"/s"_s, u"a.so"_s, u"b.so"_s}, 1, 0},
        {{u"/s"_s, dir.filePath(u"missing.so"_s)}, 3, 0},
        {{u"/s"_s, notALibrary.fileName()}, 3, 0},
        {{u"/u"_s, u"/s"_s, QStringLiteral(SONVALE_FAILING_SERVER)}, 4, 0},
        {{u"/s"_s, QStringLiteral(SONVALE_FAILING_SERVER)}, 5, 1},
    };
    int expected = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Run r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        expected += c.broadcasts;
        EXPECT_EQ(signals_->count(), expected);
    }
}

} // namespace
