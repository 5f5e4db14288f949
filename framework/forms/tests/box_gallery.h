#pragma once
// A gallery of a program's boxes, dialogs and small windows as a user sees them: the test runs
// itself again on a private display managed by openbox (Xvfb, stopped by its pid) at each dots
// per inch; there each box is opened through the program's own calls, and when the window
// manager has framed it, its texts are checked (text_fit.h), its frame must fit the screen's
// width, and a screenshot of it goes to the gallery folder, named by program, box, language
// and dpi. The run on the private display reports its faults; the outer test fails with them.
#include "framework/forms/form.h"
#include "framework/forms/window_frame.h"
#include "framework/forms/tests/text_fit.h"
#include "tests/support/private_desktop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace fw::forms::testing {

inline QString GalleryFolder() {
    return QDir::cleanPath(QStringLiteral(SONVALE_BIN_DIR "/../tests/gallery"));
}

// True in the run on the private display.
inline bool InGalleryRun() {
    return QCoreApplication::arguments().contains(QStringLiteral("--box-gallery"));
}

// The outer test: the current test again, on a private desktop at each dpi.
inline void RunGalleryAt(std::initializer_list<int> dpis) {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()));
    for (const int dpi : dpis) {
        testsupport::PrivateDesktop desktop;
        if (!desktop.Start()) GTEST_SKIP() << desktop.Error().toStdString();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        desktop.AddTo(env);
        env.insert(QStringLiteral("QT_FONT_DPI"), QString::number(dpi));
        QProcess run;
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(), {filter, QStringLiteral("--box-gallery")});
        ASSERT_TRUE(run.waitForStarted(30000));
        const bool ended = run.waitForFinished(480000);
        if (!ended) {
            run.kill();
            run.waitForFinished(5000);
        }
        const QString out = QString::fromUtf8(run.readAll());
        EXPECT_TRUE(ended && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0)
            << "at " << dpi << " dpi:\n"
            << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
    }
}

// The run on the private display: opens, checks, shoots and closes each box in turn.
class BoxGallery {
public:
    BoxGallery(QString program, QString language)
        : program_(std::move(program)), language_(std::move(language)) {
        QDir().mkpath(GalleryFolder());
    }

    // open() shows a modal box or dialog (and returns when it is closed).
    void Modal(const QString &name, const std::function<void()> &open) {
        bool seen = false;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || seen) return;
            seen = true;
            poll.stop();
            Inspect(name, w);
            // Closed as the program closes it (a form's own close box may be refused).
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else if (auto *f = qobject_cast<Form *>(w))
                f->Unload(vbFormCode);
            else
                w->close();
        });
        poll.start();
        open();
        if (!seen) faults << name + QStringLiteral(": nothing was shown");
    }

    // A window the program shows by itself (not modal).
    void Window(const QString &name, QWidget *w) {
        w->show();
        Inspect(name, w);
    }

    QString Report() const { return faults.join(u'\n'); }
    QStringList faults;

private:
    static void Settle(int ms) {
        const QDeadlineTimer until(ms);
        while (!until.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    void Inspect(const QString &name, QWidget *w) {
        // Framed by the window manager (a frameless window at once), then drawn; a frame the
        // window system does not tell in time is left out of the picture.
        const QDeadlineTimer until(15000);
        while (!until.hasExpired() &&
               (!w->windowHandle() || !w->windowHandle()->isExposed() ||
                (!(w->windowFlags() & Qt::FramelessWindowHint) && FrameGeometry(w) == w->geometry())))
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        Settle(400);
        const int dpi = qEnvironmentVariableIntValue("QT_FONT_DPI");
        const QString where = QStringLiteral("%1 %2 (%3, %4 dpi)").arg(program_, name, language_).arg(dpi);
        for (const QString &f : TextFaults(w)) faults << where + QStringLiteral(": ") + f;
        const QRect screen = w->screen()->geometry();
        const QRect frame = FrameGeometry(w);
        if (frame.width() > screen.width())
            faults << where + QStringLiteral(": frame %1 px wider than the screen (%2 px)")
                                  .arg(frame.width())
                                  .arg(screen.width());
        // What of it is on the screen: the screen cannot be read beyond its edges, and a frame
        // the window manager has not placed yet may still reach past them.
        QPixmap shot;
        QRect shown;
        for (int attempt = 0; attempt < 20 && shot.isNull(); ++attempt) {
            if (attempt) Settle(500);
            shown = FrameGeometry(w).intersected(screen);
            if (!shown.isEmpty())
                shot = w->screen()->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height());
        }
        const QString file = QStringLiteral("%1/%2-%3-%4-%5dpi.png")
                                 .arg(GalleryFolder(), program_, QString(name).replace(u' ', u'-'), language_)
                                 .arg(dpi);
        auto text = [](const QRect &r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        if (!shot.save(file))
            faults << where + QStringLiteral(": no screenshot %1 (%2 \"%3\", frame %4, size hint %5x%6, %7, "
                                             "on the screen %8)")
                                  .arg(file, QLatin1String(w->metaObject()->className()), w->windowTitle(),
                                       text(FrameGeometry(w)))
                                  .arg(w->sizeHint().width())
                                  .arg(w->sizeHint().height())
                                  .arg(w->windowHandle() && w->windowHandle()->isExposed()
                                           ? QStringLiteral("exposed")
                                           : QStringLiteral("not exposed"),
                                       text(screen));
    }

    QString program_, language_;
};

} // namespace fw::forms::testing
