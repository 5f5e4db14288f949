// The desktop interface the real player serves on a private session bus, called the wrong way
// by another program: wrong argument types and counts, unknown methods, paths and frame paths
// that name nothing. Each call gets an error or a refusal, and the player goes on serving.
#include "framework/tests/temp_env.h"
#include "platform/desktop/desktop_bus_reader.h"
#include "tests/support/private_bus.h"
#include "web-host/tests/web_host_fixture.h"
#include "web-host/tests/web_host_parts.h"
#include "web-host/tests/web_host_program.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(WebHostBusInterface, CallsOfTheWrongFormAreRefusedAndThePlayerGoesOnServing) {
    fwtest::TempEnv env;
    testsupport::PrivateBus bus;
    ASSERT_PART_STARTS(webhosttest::StartBus(bus));
    const QString site = env.path(QStringLiteral("site"));
    QDir().mkpath(site);
    webhosttest::WriteFile(site + QStringLiteral("/index.htm"),
                           QStringLiteral("<html><head><title>Radio Sonvale</title></head><body>"
                                          "<p id='artist'>Some Artist</p></body></html>"));
    webhosttest::Program run(QStringLiteral("pellisto"), {site}, bus.environment());
    const QDBusConnection caller = bus.connect(QStringLiteral("caller"));
    desktop::DesktopBusReader reader(caller);
    const QString peer = QStringLiteral("org.sonvale.Desktop1.pellisto_%1").arg(run.pid());
    const QString page = QStringLiteral("1.1");
    auto served = [&] {
        const std::optional<desktop::PublishedDocument> doc = reader.document(peer, page);
        return doc && doc->html.contains(QStringLiteral("Some Artist"));
    };
    ASSERT_TRUE(webhosttest::WaitFor(served, 30000));

    const QString text(100000, u'x');
    const struct {
        const char *what, *method;
        QList<QVariant> args;
    } wrong[] = {
        {"number for a path", "GetDocument", {42}},
        {"no path", "GetDocument", {}},
        {"two paths", "GetDocument", {page, page}},
        {"variant for a path", "GetDocument", {QVariant::fromValue(QDBusVariant(page))}},
        {"dictionary for a path", "GetDocument", {QVariantMap{{page, 1}}}},
        {"arguments for none", "ListWindows", {page}},
        {"texts for booleans", "Reload", {true, false}},
        {"one text short", "Click", {page, QString()}},
        {"list for an element", "Click", {page, QString(), QStringList{QStringLiteral("a")}}},
        {"unknown method", "Navigate", {page}},
    };
    for (const auto &w : wrong) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(peer, QStringLiteral("/org/sonvale/Desktop1"),
                                           QStringLiteral("org.sonvale.Desktop1"), QLatin1String(w.method));
        call.setArguments(w.args);
        const QDBusMessage reply = caller.call(call, QDBus::Block, 5000);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << w.what;
    }
    // Well-formed calls that name nothing are refused.
    const struct {
        const char *what;
        QString path, framePath;
    } nothing[] = {{"no such browser", QStringLiteral("1.9"), QString()},
                   {"no path", QString(), QString()},
                   {"long path", text, QString()},
                   {"negative frame", page, QStringLiteral("0,-1")},
                   {"frame path of words", page, QStringLiteral("a,b")},
                   {"frame number too large", page, QStringLiteral("99999999999999999999")}};
    for (const auto &n : nothing) {
        EXPECT_FALSE(reader.reload(peer, n.path, n.framePath)) << n.what;
        EXPECT_FALSE(reader.click(peer, n.path, n.framePath, QStringLiteral("artist"))) << n.what;
    }
    EXPECT_FALSE(reader.document(peer, text).has_value());
    EXPECT_FALSE(reader.click(peer, page, QString(), QString())) << "no element";

    EXPECT_TRUE(served()) << "the player stopped serving";
    EXPECT_FALSE(run.finished(0));
}

} // namespace
