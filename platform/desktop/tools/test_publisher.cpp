// A small org.sonvale.Desktop1 peer for tests: window "1" (its page in window "1.1", re-read
// at each call, with one frame) and a window "2.1" that never answers. Prints "ready" once
// its name is on the bus; reloads and clicks are appended to the log file.
#include "platform/desktop/desktop_publisher.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>

namespace {

QString ReadText(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class TestSource : public desktop::DocumentSource {
public:
    QString text, page, frame, url, title, log;
    int delayMs = 0;

    QList<desktop::PublishedWindow> windows() override {
        return {{QStringLiteral("1"), QStringLiteral("SonvaleTestPlayer"), text},
                {QStringLiteral("1.1"), QStringLiteral("Internet Explorer_Server"), QString()},
                {QStringLiteral("2"), QStringLiteral("SonvaleTestPlayer"), QStringLiteral("hung")},
                {QStringLiteral("2.1"), QStringLiteral("Internet Explorer_Server"), QString()}};
    }
    void document(const QString &path,
                  std::function<void(std::optional<desktop::PublishedDocument>)> done) override {
        if (path == QLatin1String("2.1")) return; // never answers
        if (path != QLatin1String("1.1")) {
            done(std::nullopt);
            return;
        }
        QTimer::singleShot(delayMs, [this, done] {
            desktop::PublishedDocument doc{url, title, ReadText(page), {}};
            if (!frame.isEmpty())
                doc.frames << desktop::PublishedFrame{QStringLiteral("0"), QStringLiteral("info"),
                                                      url + QStringLiteral("info.html"), ReadText(frame)};
            done(doc);
        });
    }
    bool reload(const QString &path, const QString &framePath) override {
        return note({QStringLiteral("reload"), path, framePath}, path);
    }
    bool click(const QString &path, const QString &framePath, const QString &element) override {
        return note({QStringLiteral("click"), path, framePath, element}, path);
    }

private:
    bool note(const QStringList &fields, const QString &path) {
        if (path != QLatin1String("1.1")) return false;
        QFile f(log);
        if (!log.isEmpty() && f.open(QIODevice::Append))
            f.write((fields.join(QLatin1Char('\t')) + u'\n').toUtf8());
        return true;
    }
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    const QStringList keys = {QStringLiteral("name"),  QStringLiteral("text"), QStringLiteral("page"),
                              QStringLiteral("frame"), QStringLiteral("url"),  QStringLiteral("title"),
                              QStringLiteral("log"),   QStringLiteral("delay")};
    for (const QString &k : keys) p.addOption(QCommandLineOption(k, k, k));
    p.process(app);
    TestSource source;
    source.text = p.value(QStringLiteral("text"));
    source.page = p.value(QStringLiteral("page"));
    source.frame = p.value(QStringLiteral("frame"));
    source.url = p.value(QStringLiteral("url"));
    source.title = p.value(QStringLiteral("title"));
    source.log = p.value(QStringLiteral("log"));
    source.delayMs = p.value(QStringLiteral("delay")).toInt();
    desktop::DesktopPublisher publisher(p.value(QStringLiteral("name")), &source);
    if (!publisher.start()) {
        std::fprintf(stderr, "cannot publish on the session bus\n");
        return 1;
    }
    std::printf("ready %s\n", qPrintable(publisher.serviceName()));
    std::fflush(stdout);
    return app.exec();
}
