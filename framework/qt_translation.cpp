#include "framework/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QThread>
#include <QTranslator>

#include <memory>
#include <vector>

namespace fw {

namespace {

std::vector<std::unique_ptr<QTranslator>> &installed() {
    static std::vector<std::unique_ptr<QTranslator>> list;
    return list;
}

void Install(const QString &code) {
    for (auto &t : installed()) QCoreApplication::removeTranslator(t.get());
    installed().clear();
    // Only a plain language code names a catalogue, never a path.
    static const QRegularExpression plain(QStringLiteral("^[a-z]{2,3}(_[A-Z]{2})?$"));
    if (code.isEmpty() || code == u"en" || !plain.match(code).hasMatch()) return;
    // "qt" gathers Qt's modules (base, declarative, ...); the web engine has its own.
    for (const char *catalogue : {"qt_", "qtwebengine_"}) {
        auto t = std::make_unique<QTranslator>();
        if (!t->load(QLatin1String(catalogue) + code, QtTranslationFolder())) continue;
        QCoreApplication::installTranslator(t.get());
        installed().push_back(std::move(t));
    }
}

} // namespace

QString QtTranslationFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

void LoadQtTranslation(const QString &code) {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) return;
    if (QThread::currentThread() == app->thread())
        Install(code);
    else
        QMetaObject::invokeMethod(
            app, [code] { Install(code); }, Qt::QueuedConnection);
}

} // namespace fw
