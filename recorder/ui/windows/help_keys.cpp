#include "recorder/ui/windows/help_keys.h"

#include "recorder/ui/skip_failure.h"

#include <QKeyEvent>

namespace rec {

bool HandleSmallWindowHelpKey(const QKeyEvent &event, const QString &tag, bool &assistantActive) {
    const bool online = !(event.modifiers() & Qt::AltModifier);
    auto open = [](const QString &page, bool onlinePage) {
        CallIfThere(QStringLiteral("frmWizard"), QStringLiteral("SetUrl"), {page, onlinePage});
    };
    switch (event.key()) {
    case Qt::Key_F1:
        open(tag + QStringLiteral(".htm"), online);
        return true;
    case Qt::Key_F2:
        assistantActive = true;
        open(QStringLiteral("wizard.htm"), online);
        return true;
    case Qt::Key_F3:
        open(QStringLiteral("search.htm"), true);
        return true;
    case Qt::Key_F12:
        open(tag + QStringLiteral(".htm"), true);
        return true;
    default:
        return false;
    }
}

} // namespace rec
