#pragma once
// The page protocol of the help window, free of any browser: how an INPUT or A element of a
// bound page is tied to a control of a window or to a command, and what its click does.
// Control elements name a control of the page's base form (or of their "form"); command
// elements call a public procedure of a form by name or step through the help pages.
#include "framework/help/nav_pages.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

namespace fw::forms {
class Form;
}

namespace fw::help {

// An element as the page shows it when bound or clicked.
struct PageElement {
    QString tag;  // "INPUT" or "A"
    QString name; // "" for an unnamed element
    QString type; // INPUT's type ("checkbox", "radio", ...)
    std::optional<QString> command, form, index;
    bool checked = false; // INPUT's checked state (after the click)
};

struct ElementBinding {
    enum Handler { None, Control, Command } handler = None;
    bool mirror = false; // checked and disabled below are to be shown
    bool checked = false;
    bool disabled = false;
    bool addClickCommand = false; // the element gets command="click"
};

// Words of a command: split at every single blank (two blanks give an empty word).
QStringList CommandWords(const QString &command);
// A command word as an argument: numbers as 32-bit integers (halves to even), else text.
QVariant CommandArgument(const QString &word);
// The page file of an address: after the last "/" (or "\"), without query or fragment.
QString PageFileOf(const QString &address);
// The integer value of a "version" meta content (0 when not a number).
int PageVersion(const QString &content);

class PageDispatcher {
public:
    struct Hooks {
        std::function<void()> beep;
        std::function<void()> bringToTop; // before a button's procedure runs
        std::function<void()> afterClick; // after it
        std::function<void(const QString &url, bool online)> setUrl;
        std::function<QString()> currentAddress; // the shown document's address
    };
    explicit PageDispatcher(Hooks hooks) : hooks_(std::move(hooks)) {}

    QString BaseForm = QStringLiteral("frmMain");
    NavList ActivePages;
    bool OnlineMode = false;

    // The binding of one element of a freshly loaded page (BaseForm already set).
    ElementBinding Bind(const PageElement &e) const;
    // A click on a control element; failures beep.
    void DispatchControl(const PageElement &e);
    // A click on a command element.
    void DispatchCommand(const PageElement &e);

private:
    forms::Form *TargetForm(const PageElement &e) const;
    QObject *TargetControl(forms::Form *f, const PageElement &e) const;
    void Go(const QStringList &words);

    Hooks hooks_;
};

} // namespace fw::help
