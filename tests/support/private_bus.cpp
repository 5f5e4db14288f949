#include "tests/support/private_bus.h"
#include "tests/support/part_not_started.h"

#include <QDeadlineTimer>
#include <csignal>
#include <QFile>
#include <QStandardPaths>

namespace testsupport {

PrivateBus::~PrivateBus() {
    stop();
}

void PrivateBus::stop() {
    for (const QString &name : m_connections) QDBusConnection::disconnectFromBus(name);
    m_connections.clear();
    if (m_daemon && m_daemon->state() != QProcess::NotRunning) {
        m_daemon->terminate();
        if (!m_daemon->waitForFinished(3000)) {
            m_daemon->kill();
            m_daemon->waitForFinished(3000);
        }
    }
}

bool PrivateBus::start(QString *whyNot) {
    auto fail = [whyNot](const QString &reason) {
        if (whyNot) *whyNot = reason;
        return false;
    };
    // Installed but not starting: a failure, never a skip.
    auto notStarted = [this, &fail](const QString &reason) {
        PartNotStarted(QStringLiteral("the private session bus did not start: ") + reason);
        stop();
        return fail(reason);
    };
    m_missing = false;
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        m_missing = true;
        return fail(QStringLiteral("dbus-daemon is not installed"));
    }
    if (!m_dir.isValid()) return fail(QStringLiteral("no temporary folder"));
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return fail(QStringLiteral("cannot write the bus configuration"));
    file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n  <type>session</type>\n  <listen>unix:dir=");
    file.write(m_dir.path().toUtf8());
    file.write("</listen>\n  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n"
               "  </policy>\n"
               // The limits of a session bus: calls a hung program never answers are kept
               // by the daemon, and a bus of the built-in limits refuses more after 128.
               "  <limit name=\"max_replies_per_connection\">50000</limit>\n"
               "  <limit name=\"max_names_per_connection\">50000</limit>\n"
               "  <limit name=\"max_match_rules_per_connection\">50000</limit>\n"
               "  <limit name=\"max_connections_per_user\">100000</limit>\n"
               "</busconfig>\n");
    file.close();

    m_daemon = std::make_unique<QProcess>();
    m_daemon->setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon->start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                             QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    const QDeadlineTimer deadline(kPartStartMs);
    if (!m_daemon->waitForStarted(int(deadline.remainingTime())))
        return notStarted(QStringLiteral("dbus-daemon did not start"));
    while (!m_daemon->canReadLine()) {
        if (m_daemon->state() != QProcess::Running || deadline.hasExpired() ||
            !m_daemon->waitForReadyRead(int(deadline.remainingTime())))
            return notStarted(QStringLiteral("dbus-daemon printed no address: ") +
                              QString::fromLocal8Bit(m_daemon->readAllStandardError()));
    }
    m_address = QString::fromUtf8(m_daemon->readLine()).trimmed();
    if (m_address.isEmpty()) return notStarted(QStringLiteral("dbus-daemon printed an empty address"));
    QDBusConnection probe = connect(QStringLiteral("sonvale-test-probe"));
    if (!probe.isConnected()) return notStarted(QStringLiteral("cannot connect to the private bus"));
    return true;
}

QDBusConnection PrivateBus::connect(const QString &connectionName) const {
    auto *self = const_cast<PrivateBus *>(this);
    if (!self->m_connections.contains(connectionName)) self->m_connections << connectionName;
    return QDBusConnection::connectToBus(m_address, connectionName);
}

QProcessEnvironment PrivateBus::environment(QProcessEnvironment base) const {
    base.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    return base;
}

bool StartFrozenPlayers(QProcess &process, const QString &fakePlayer, int count, const QProcessEnvironment &env) {
    QStringList args{QStringLiteral("--identity"), QStringLiteral("Hung Player"), QStringLiteral("--status"),
                     QStringLiteral("Playing"),    QStringLiteral("--title"),     QStringLiteral("Hung Title")};
    for (int i = 1; i <= count; ++i) args << QStringLiteral("--name") << QStringLiteral("hung%1").arg(i);
    if (StartReadyHelper(process, fakePlayer, args, env).isEmpty()) return false;
    return ::kill(pid_t(process.processId()), SIGSTOP) == 0;
}

QString StartReadyHelper(QProcess &process, const QString &program, const QStringList &args,
                         const QProcessEnvironment &env) {
    process.setProcessEnvironment(env);
    process.start(program, args);
    const QDeadlineTimer deadline(kPartStartMs);
    if (!process.waitForStarted(int(deadline.remainingTime()))) return {};
    while (!process.canReadLine())
        if (process.state() != QProcess::Running || deadline.hasExpired() ||
            !process.waitForReadyRead(int(deadline.remainingTime())))
            return {};
    const QString line = QString::fromUtf8(process.readLine()).trimmed();
    return line.startsWith(QLatin1String("ready")) ? line : QString();
}

void StopHelper(QProcess &process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace testsupport
