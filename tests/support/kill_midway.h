#pragma once
// Starts a writer that prints the number of each write it completed, kills it with SIGKILL
// after a while, and tells how far it got.
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <thread>

// The highest write number the writer reported before it died; -1 when it reported none.
inline int KillMidway(const QString &program, const QStringList &args, std::chrono::microseconds after) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, args);
    if (!p.waitForStarted()) return -2;
    std::this_thread::sleep_for(after);
    ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
    p.waitForFinished(10000);
    int last = -1;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (bool ok = false; !line.isEmpty()) {
            const int n = line.toInt(&ok);
            if (ok) last = n;
        }
    return last;
}
