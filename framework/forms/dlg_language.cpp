#include "framework/forms/dlg_language.h"
#include "framework/forms/scale_form.h"

#include "framework/forms/localize_controls.h"
#include "framework/forms/user_interaction.h"
#include "framework/forms/vb_controls.h"
#include "framework/forms/window_close.h"
#include "framework/localizer.h"
#include "platform/ini/ini.h"

#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace fw::forms {

namespace {

// The language named after the system's language, in English or in the language itself
// ("english", "deutsch"); "" when no file is named so.
QString SystemLanguage(const QStringList &languages) {
    const QLocale::Language lang = QLocale::system().language();
    const QStringList names{QLocale::languageToString(lang), QLocale(lang).nativeLanguageName()};
    for (const QString &l : languages)
        for (const QString &name : names)
            if (!name.isEmpty() && l.compare(name, Qt::CaseInsensitive) == 0) return l;
    return {};
}

} // namespace

QStringList LanguageNames() {
    QStringList names;
    for (const QString &f :
         QDir(LanguageFolder()).entryList({QStringLiteral("*.lang")}, QDir::Files, QDir::Name))
        names << f.left(f.size() - 5);
    return names;
}

QString PreselectedLanguage(const QStringList &languages) {
    if (languages.contains(Language())) return Language();
    if (const QString system = SystemLanguage(languages); !system.isEmpty()) return system;
    if (languages.contains(QStringLiteral("english"))) return QStringLiteral("english");
    return languages.value(0);
}

dlgLanguage::dlgLanguage(const QString &userIniFile, QWidget *alsoLocalize, QWidget *parent)
    : Form(QStringLiteral("dlgLanguage"), parent,
           Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      userIniFile_(userIniFile), alsoLocalize_(alsoLocalize) {
    SetFormLocKey(this, 30000);
    setWindowTitle(QStringLiteral("Sonvale"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Label1 = Named(new QLabel(this), QStringLiteral("Label1"));
    SetLocKey(Label1, 30010);
    Label1->setText(QStringLiteral("Please\u00A0select\u00A0your\u00A0language! "
                                   "Bitte\u00A0w\u00E4hlen\u00A0Sie\u00A0Ihre\u00A0Sprache!"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    cboLanguage = Named(new QComboBox(this), QStringLiteral("cboLanguage"));
    flist = Named(new QListWidget(this), QStringLiteral("flist"));
    flist->setVisible(false);
    cmdOK = Named(new QPushButton(QStringLiteral("&OK"), this), QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(Label1);
    lay->addWidget(cboLanguage);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cmdOK);
    row->addStretch();
    lay->addLayout(row);
    lay->setSizeConstraint(QLayout::SetFixedSize);
    Label1->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Please select your language!")) *
                            6 / 5);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    procedures_.Add(QStringLiteral("cmdOK_Click"), this, &dlgLanguage::cmdOK_Click);
}

void dlgLanguage::Form_Load() {
    const QStringList files =
        QDir(LanguageFolder()).entryList({QStringLiteral("*.lang")}, QDir::Files, QDir::Name);
    for (const QString &f : files) {
        flist->addItem(f);
        AddListItem(cboLanguage, f.left(f.size() - 5));
    }
    // OK always has a choice to take, the one an unattended start takes.
    QStringList languages;
    for (int i = 0; i < cboLanguage->count(); ++i) languages << cboLanguage->itemText(i);
    const int chosen = int(languages.indexOf(PreselectedLanguage(languages)));
    if (chosen >= 0) SetListIndex(cboLanguage, chosen);
    LocalizeControls(this);
    ScaleForm(this, true);
}

void dlgLanguage::cmdOK_Click() {
    const QPointer<dlgLanguage> self(this);
    if (ListIndex(cboLanguage) >= 0) {
        Language() = cboLanguage->currentText();
        ini::WriteString(userIniFile_, QStringLiteral("General"), QStringLiteral("Language"), Language());
        ReleaseLocalizer();
        LocalizeControls(this);
        if (alsoLocalize_) LocalizeControls(alsoLocalize_);
    }
    if (self) Unload(vbFormCode);
}

void dlgLanguage::Form_QueryUnload(bool &cancel, int unloadMode) {
    // Without any language file there is nothing to choose: the dialog may close then.
    if (cboLanguage->count() == 0) return;
    if (unloadMode == vbFormControlMenu) {
        cancel = true;
        return;
    }
    if (ListIndex(cboLanguage) < 0) {
        Beep();
        cancel = true;
    }
}

void dlgLanguage::showEvent(QShowEvent *event) {
    OfferNoWindowClose(this); // no control box
    OfferNoMinimize(this);    // iconified, it would leave no window of the program on the screen
    Form::showEvent(event);
}

void dlgLanguage::keyPressEvent(QKeyEvent *event) {
    // Escape does nothing: the dialog closes only with a choice.
    if (event->key() == Qt::Key_Escape) return;
    // A plain window has no dialog's default button: Enter presses OK here.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && cmdOK->isEnabled()) {
        cmdOK->click();
        return;
    }
    Form::keyPressEvent(event);
}

} // namespace fw::forms
