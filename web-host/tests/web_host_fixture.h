#pragma once
// What the window tests share: a temporary HOME and registry, a page folder, the one loopback
// forwarder of the test process (the web engine reads its switches once), a window made and
// loaded as the programs do, and waiting for pages.
#include "framework/forms/recording_interaction.h"
#include "framework/tests/temp_env.h"
#include "platform/shell/folders.h"
#include "web-host/host_window.h"
#include "web-host/proxy_forwarder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace webhosttest {

// Runs events until cond holds or ms pass.
inline bool WaitFor(const std::function<bool()> &cond, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

inline webhost::ProxyForwarder &SharedForwarder() {
    static webhost::ProxyForwarder *forwarder = [] {
        auto *f = new webhost::ProxyForwarder(QCoreApplication::instance());
        if (f->start()) {
            QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
            // The engine takes this variable in place of the switches on the test's command line.
            const QStringList args = QCoreApplication::arguments();
            const qsizetype at = args.indexOf(QStringLiteral("--webEngineArgs"));
            if (flags.isEmpty() && at >= 0) flags = args.mid(at + 1).join(u' ').toUtf8();
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + ' ' + f->chromiumFlags().toUtf8());
        }
        return f;
    }();
    return *forwarder;
}

inline void WriteFile(const QString &path, const QString &text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// A page whose host code for browser index is code.
inline QString HostPage(int index, const QString &code, const QString &body = {}) {
    return QStringLiteral("<html><head><title>t</title><script name=\"browser\" index=\"%1\" "
                          "language=\"VBScript\">\n%2\n</script></head><body>%3</body></html>")
        .arg(index)
        .arg(code, body);
}

class HostWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SharedForwarder();
        shell::SetVersionInfo(shell::BuildVersionInfo(QStringLiteral("Pellisto")));
        site = env.path(QStringLiteral("site"));
        QDir().mkpath(site);
        folders = std::make_shared<webhost::ConfinedFolders>(env.path(QStringLiteral("data/Pellisto")),
                                                             env.path(QStringLiteral("tmp/pellisto")));
    }
    void TearDown() override {
        if (window) {
            window->setQuitAction({});
            delete window.data();
        }
    }

    // Makes and loads the window on home (the site folder unless given) and waits for browser 0.
    webhost::frmMain *Open(const webhost::HostKind &kind = webhost::HostKind::Pellisto(), QString home = {}) {
        if (home.isEmpty()) home = site;
        window = new webhost::frmMain(kind, home, folders, kind.player ? &SharedForwarder() : nullptr);
        window->setQuitAction([this] { ++quits; });
        // The blank pages every browser starts on do not count.
        QObject::connect(window, &webhost::frmMain::pageHandled, [this](int i) {
            if (window->objBrowser[std::size_t(i)]->url().scheme() != QLatin1String("about"))
                ++handled[std::size_t(i)];
        });
        // What the engine did with each browser, said when a page is not handled in time.
        for (std::size_t i = 0; i < window->objBrowser.size(); ++i) {
            QWebEnginePage *page = window->objBrowser[i]->page();
            engineLog[i].clear();
            QObject::connect(page, &QWebEnginePage::loadingChanged, window, [this, i](const QWebEngineLoadingInfo &l) {
                engineLog[i] << QStringLiteral("loading %1 %2 (%3)")
                                    .arg(int(l.status()))
                                    .arg(l.url().toString())
                                    .arg(l.errorCode());
            });
            QObject::connect(page, &QWebEnginePage::renderProcessTerminated, window,
                             [this, i](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                                 engineLog[i] << QStringLiteral("render process ended: %1, %2")
                                                     .arg(int(status))
                                                     .arg(code);
                             });
        }
        window->Show();
        return window;
    }
    bool WaitHandled(int index, int count = 1) {
        if (WaitFor([&] { return handled[std::size_t(index)] >= count; })) return true;
        ADD_FAILURE() << "browser " << index << " handled " << handled[std::size_t(index)] << " of " << count
                      << " pages; the engine:\n"
                      << engineLog[std::size_t(index)].join(u'\n').toStdString();
        return false;
    }
    QString SiteUrl(const QString &name) const { return QUrl::fromLocalFile(site + u'/' + name).toString(); }
    QString PageText(int index) {
        QString text;
        bool done = false;
        window->objBrowser[std::size_t(index)]->page()->toPlainText([&](const QString &t) {
            text = t;
            done = true;
        });
        WaitFor([&] { return done; }, 5000);
        return text;
    }
    QVariant RunPageScript(int index, const QString &js, quint32 world = QWebEngineScript::MainWorld) {
        QVariant out;
        bool done = false;
        window->objBrowser[std::size_t(index)]->page()->runJavaScript(js, world, [&](const QVariant &v) {
            out = v;
            done = true;
        });
        WaitFor([&] { return done; }, 5000);
        return out;
    }

    fwtest::TempEnv env;
    fw::forms::RecordingInteraction ui;
    QString site;
    std::shared_ptr<webhost::ConfinedFolders> folders;
    QPointer<webhost::frmMain> window;
    std::array<int, 3> handled{};
    std::array<QStringList, 3> engineLog;
    int quits = 0;
};

} // namespace webhosttest
