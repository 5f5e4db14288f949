#include "framework/help/page_dispatch.h"

#include "base/convert.h"
#include "base/errors.h"
#include "framework/forms/form.h"
#include "framework/forms/form_registry.h"
#include "framework/help/control_state.h"

#include <QRegularExpression>

namespace fw::help {

namespace {

bool IsMirrored(const PageElement &e) {
    return e.type.compare(u"checkbox", Qt::CaseInsensitive) == 0 ||
           e.type.compare(u"radio", Qt::CaseInsensitive) == 0;
}

// An index attribute as the control-array index (-1 without one).
int IndexOf(const PageElement &e) {
    if (!e.index) return -1;
    const QString v = e.index->trimmed();
    if (!vb::IsNumeric(v, vb::NumLocale::Us)) throw vb::TypeMismatchError();
    return vb::CInt(vb::CDbl(v, vb::NumLocale::Us));
}

} // namespace

QStringList CommandWords(const QString &command) {
    return command.split(u' ');
}

QVariant CommandArgument(const QString &word) {
    if (!word.isEmpty() && vb::IsNumeric(word, vb::NumLocale::Us))
        return QVariant::fromValue<qint32>(vb::CLng(vb::CDbl(word, vb::NumLocale::Us)));
    return word;
}

QString PageFileOf(const QString &address) {
    QString s = address;
    const qsizetype cut = s.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0) s.truncate(cut);
    const qsizetype slash = qMax(s.lastIndexOf(u'/'), s.lastIndexOf(u'\\'));
    return s.mid(slash + 1);
}

int PageVersion(const QString &content) {
    const QString v = content.trimmed();
    if (!vb::IsNumeric(v, vb::NumLocale::Us)) return 0;
    try {
        return vb::CInt(vb::CDbl(v, vb::NumLocale::Us));
    } catch (const vb::Error &) {
        return 0;
    }
}

forms::Form *PageDispatcher::TargetForm(const PageElement &e) const {
    return forms::FormRegistry::Instance().Find(e.form ? *e.form : BaseForm);
}

QObject *PageDispatcher::TargetControl(forms::Form *f, const PageElement &e) const {
    return f ? f->Control(e.name, IndexOf(e)) : nullptr;
}

ElementBinding PageDispatcher::Bind(const PageElement &e) const {
    ElementBinding b;
    if (e.tag != u"INPUT" && e.tag != u"A") return b;
    if (e.name.isEmpty()) {
        if (e.command) b.handler = ElementBinding::Command;
        return b;
    }
    b.addClickCommand = !e.command.has_value();
    try {
        QObject *control = TargetControl(TargetForm(e), e);
        if (!control) return b;
        b.handler = ElementBinding::Control;
        if (IsMirrored(e)) {
            b.checked = ControlValue(control) != 0;
            b.disabled = !ControlEnabled(control);
            b.mirror = true;
        }
    } catch (const vb::Error &) {
    }
    return b;
}

void PageDispatcher::DispatchControl(const PageElement &e) {
    try {
        forms::Form *f = TargetForm(e);
        if (!f) throw forms::NoSuchProcedure();
        const int index = IndexOf(e);
        QObject *control = f->Control(e.name, index);
        if (!control) throw forms::NoSuchProcedure();
        const QString command = e.command.value_or(QStringLiteral("click")).toLower();
        if (command == u"click") {
            if (!ControlEnabled(control) || !ControlVisible(control)) {
                hooks_.beep();
                return;
            }
            if (IsMirrored(e)) {
                SetControlValue(control, e.checked ? 1 : 0);
                return;
            }
            hooks_.bringToTop();
            FocusControl(control);
            QVariantList args;
            if (e.index) args << QVariant::fromValue<qint16>(qint16(index));
            f->CallByName(e.name + QStringLiteral("_click"), args);
            hooks_.afterClick();
        } else if (command == u"setfocus") {
            FocusControl(control);
        }
    } catch (const vb::Error &) {
        hooks_.beep();
    }
}

void PageDispatcher::DispatchCommand(const PageElement &e) {
    const QStringList words = CommandWords(e.command.value_or(QString()));
    if (words.value(0).compare(u"go", Qt::CaseInsensitive) == 0) {
        try {
            Go(words);
        } catch (const vb::Error &) {
        }
        return;
    }
    forms::Form *f = forms::FormRegistry::Instance().Find(e.form ? *e.form : BaseForm);
    if (!f) return;
    try {
        if (words.size() > 3) return;
        QVariantList args;
        for (int i = 1; i < words.size(); ++i) args << CommandArgument(words[i]);
        f->CallByName(words[0], args);
    } catch (const vb::Error &) {
        hooks_.beep();
    }
}

void PageDispatcher::Go(const QStringList &words) {
    // "go" alone names no page: nothing happens.
    if (words.size() < 2) return;
    const QString &target = words[1];
    const bool prev = target.startsWith(u"prev", Qt::CaseInsensitive);
    const bool next = !prev && target.startsWith(u"next", Qt::CaseInsensitive);
    if (prev || next) {
        const int i = FindNavEntryByUrl(ActivePages, PageFileOf(hooks_.currentAddress()));
        const int j = prev ? i - 1 : i + 1;
        if (prev && i <= 1) return;
        if (next && i >= ActivePages.size()) return;
        if (!ActivePages[j - 1].Url.isEmpty()) hooks_.setUrl(ActivePages[j - 1].Url, OnlineMode);
        return;
    }
    const int i = FindNavEntryByName(ActivePages, target);
    hooks_.setUrl(i > 0 ? ActivePages[i - 1].Url : QString(), OnlineMode);
}

} // namespace fw::help
