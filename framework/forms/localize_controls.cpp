#include "framework/forms/localize_controls.h"

#include "framework/forms/tab_strip.h"
#include "framework/forms/user_interaction.h"
#include "framework/localizer.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>

namespace fw::forms {

namespace {

// The object's key: "0" (leave alone) when it carries none.
QString KeyOf(const QObject *o) {
    for (const char *prop : {"whatsThisHelpID", "helpContextID"}) {
        const QVariant v = o->property(prop);
        if (v.isValid()) return v.toString();
    }
    return QStringLiteral("0");
}

void SetCaption(QObject *o, const QString &text, bool isWindow) {
    if (isWindow) {
        static_cast<QWidget *>(o)->setWindowTitle(text);
    } else if (auto *le = qobject_cast<QLineEdit *>(o)) {
        le->setText(text);
    } else if (auto *pe = qobject_cast<QPlainTextEdit *>(o)) {
        pe->setPlainText(text);
    } else if (auto *te = qobject_cast<QTextEdit *>(o)) {
        te->setPlainText(text);
    } else if (auto *b = qobject_cast<QAbstractButton *>(o)) {
        b->setText(text);
    } else if (auto *l = qobject_cast<QLabel *>(o)) {
        l->setText(text);
    } else if (auto *g = qobject_cast<QGroupBox *>(o)) {
        g->setTitle(text);
    } else if (auto *a = qobject_cast<QAction *>(o)) {
        a->setText(text);
    } else if (auto *m = qobject_cast<QMenu *>(o)) {
        m->setTitle(text);
    }
}

void SetToolTip(QObject *o, const QString &tip) {
    if (auto *w = qobject_cast<QWidget *>(o))
        w->setToolTip(tip);
    else if (auto *a = qobject_cast<QAction *>(o))
        a->setToolTip(tip);
}

void LocalizeObject(QObject *o, bool isWindow) {
    const QString key = KeyOf(o);
    if (key == u'0') return;
    const clsLocalizeControls &loc = Localizer();
    SetToolTip(o, loc.WindowToolTip(key));
    const QString caption = loc.WindowCaption(key);
    if (!caption.isEmpty()) SetCaption(o, caption, isWindow);
}

template <class Tabs> void LocalizeTabs(Tabs *tabs) {
    const clsLocalizeControls &loc = Localizer();
    for (int i = 0; i < tabs->count(); ++i) {
        const QString key = tabs->tabToolTip(i);
        if (key == u'0') continue;
        tabs->setTabToolTip(i, loc.WindowToolTip(key));
        const QString caption = loc.WindowCaption(key);
        if (!caption.isEmpty()) tabs->setTabText(i, caption);
    }
}

void LocalizeComboItems(QComboBox *c) {
    const clsLocalizeControls &loc = Localizer();
    const QSignalBlocker block(c);
    for (int i = 0; i < c->count(); ++i)
        if (loc.HasCaption(c->itemText(i))) c->setItemText(i, loc.Caption(c->itemText(i)));
}

} // namespace

void LocalizeControls(QWidget *caller) {
    if (!caller || Language().isEmpty()) return;
    LocalizeObject(caller, true);
    const QList<QObject *> all = caller->findChildren<QObject *>();
    for (QObject *o : all) {
        if (auto *tabs = qobject_cast<QTabBar *>(o)) {
            LocalizeTabs(tabs);
        } else if (auto *strip = qobject_cast<TabStrip *>(o)) {
            LocalizeTabs(strip);
        } else if (auto *combo = qobject_cast<QComboBox *>(o)) {
            LocalizeComboItems(combo);
            LocalizeObject(combo, false);
        } else {
            // A window of its own inside the caller (a dialog it owns) is not one of its controls.
            auto *w = qobject_cast<QWidget *>(o);
            if (w && (w->isWindow() || qobject_cast<TabStrip *>(w->parentWidget()))) continue;
            LocalizeObject(o, false);
        }
    }
}

void InstallLanguageFileReport() {
    SetDuplicateKeyReport(
        [](const QString &text, const QString &title) { MsgBoxAlways(text, vbExclamation, title); });
}

} // namespace fw::forms
