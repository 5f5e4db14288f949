// Forms, the registry of loaded forms, by-name procedures and the control event rules.
#include "framework/forms/dlg_language.h"
#include "framework/forms/focus_events.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/mouse_pointer.h"
#include "framework/forms/one_line_list.h"
#include "framework/forms/recording_interaction.h"
#include "framework/forms/vb_controls.h"
#include "framework/localizer.h"
#include "platform/ini/ini.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace fw::forms;

namespace {

class TestForm : public Form {
public:
    explicit TestForm(const QString &name) : Form(name) {
        procedures_.Add(QStringLiteral("SelectTab"), this, &TestForm::SelectTab);
        procedures_.Add(QStringLiteral("AddToWatchList"), this, &TestForm::AddToWatchList);
        procedures_.Add(QStringLiteral("txtX_Validate"), this, &TestForm::Validate);
        procedures_.Add(QStringLiteral("Quit"), this, &TestForm::Quit);
    }
    void SelectTab(QString tab) { calls << QStringLiteral("SelectTab ") + tab; }
    void AddToWatchList(std::int16_t index, QString &song) {
        calls << QStringLiteral("Add %1 %2").arg(index).arg(song);
        song = song.trimmed();
    }
    void Validate(bool &cancel) { cancel = true; }
    void Quit() { calls << QStringLiteral("Quit"); }
    QStringList calls;
    int loads = 0;
    bool refuseClose = false;

protected:
    void Form_Load() override { ++loads; }
    void Form_QueryUnload(bool &cancel, int) override { cancel = refuseClose; }
    void Form_Released() override {}
};

} // namespace

TEST(FormProcedures, CallByNameConvertsArgumentsAndWritesBackReferences) {
    TestForm f(QStringLiteral("frmTest"));
    QVariantList args{QStringLiteral("TAB_AUDIO")};
    f.CallByName(QStringLiteral("selecttab"), args);
    QVariantList add{QStringLiteral("1"), QStringLiteral("  Song  ")};
    f.CallByName(QStringLiteral("AddToWatchList"), add);
    EXPECT_EQ(f.calls,
              (QStringList{QStringLiteral("SelectTab TAB_AUDIO"), QStringLiteral("Add 1   Song  ")}));
    EXPECT_EQ(add[1].toString(), QStringLiteral("Song"));
    QVariantList cancel{false};
    f.CallByName(QStringLiteral("TXTX_VALIDATE"), cancel);
    EXPECT_TRUE(cancel[0].toBool());
}

TEST(FormProcedures, MissingProcedureWrongCountAndBadArgumentsThrow) {
    TestForm f(QStringLiteral("frmTest"));
    QVariantList none;
    EXPECT_THROW(f.CallByName(QStringLiteral("Private_Thing"), none), NoSuchProcedure);
    EXPECT_THROW(f.CallByName(QStringLiteral("SelectTab"), none), WrongArgumentCount);
    QVariantList bad{QStringLiteral("abc"), QStringLiteral("x")};
    EXPECT_THROW(f.CallByName(QStringLiteral("AddToWatchList"), bad), vb::Error);
    QVariantList big{40000, QStringLiteral("x")};
    EXPECT_THROW(f.CallByName(QStringLiteral("AddToWatchList"), big), vb::Error);
    EXPECT_TRUE(f.calls.isEmpty());
}

TEST(FormRegistry, LoadedFormsInLoadOrderFoundByExactName) {
    TestForm b(QStringLiteral("frmB")), a(QStringLiteral("frmA"));
    b.Load();
    a.Load();
    a.Load();
    EXPECT_EQ(a.loads, 1);
    auto &r = FormRegistry::Instance();
    EXPECT_EQ(r.LoadedForms(), (QList<Form *>{&b, &a}));
    EXPECT_EQ(r.Find(QStringLiteral("frmA")), &a);
    EXPECT_EQ(r.Find(QStringLiteral("FRMA")), nullptr);
    EXPECT_TRUE(b.Unload());
    EXPECT_EQ(r.Find(QStringLiteral("frmB")), nullptr);
    a.refuseClose = true;
    EXPECT_FALSE(a.Unload());
    EXPECT_EQ(r.Find(QStringLiteral("frmA")), &a);
    a.refuseClose = false;
    a.Unload();
}

TEST(FormRegistry, DefaultInstanceLoadsOnFirstUseAndMissingFormsAreSkipped) {
    auto &r = FormRegistry::Instance();
    TestForm *made = nullptr;
    r.SetMaker(QStringLiteral("frmLater"),
               [&made] { return made = new TestForm(QStringLiteral("frmLater")); });
    CallFormProcedure(QStringLiteral("frmLater"), QStringLiteral("Quit"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->loads, 1);
    EXPECT_EQ(made->calls, QStringList{QStringLiteral("Quit")});
    EXPECT_EQ(r.DefaultInstance(QStringLiteral("frmLater")), made);
    EXPECT_NO_THROW(
        CallFormProcedure(QStringLiteral("frmWizard"), QStringLiteral("SetUrl"), {QStringLiteral("x")}));
    r.RemoveMaker(QStringLiteral("frmLater"));
    delete made;
}

TEST(ControlEvents, ValuesSetInCodeRaiseHandlersOnlyWhenTheyChange) {
    QWidget w;
    int clicks = 0, listClicks = 0, changes = 0;
    std::vector<int> options;
    auto *chk = new QCheckBox(&w);
    OnClick(chk, [&] { ++clicks; });
    SetCheckValue(chk, 1);
    SetCheckValue(chk, 1);
    SetCheckValue(chk, 2);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(CheckValue(chk), 2);
    EXPECT_THROW(SetCheckValue(chk, 3), vb::Error);
    EXPECT_EQ(clicks, 2);

    OptionArray opt(&w);
    for (int i = 0; i < 3; ++i) opt.Add(Named(new QRadioButton(&w), QStringLiteral("optX"), i));
    opt(0)->setChecked(true);
    opt.OnClick([&](int i) { options.push_back(i); });
    opt.Select(2);
    opt.Select(2);
    opt(1)->setEnabled(false);
    opt.Select(1);
    EXPECT_EQ(options, (std::vector<int>{2, 1}));
    EXPECT_THROW(opt.Select(7), vb::Error);

    auto *combo = new QComboBox(&w);
    OnClick(combo, [&] { ++listClicks; });
    AddListItem(combo, QStringLiteral("a"));
    AddListItem(combo, QStringLiteral("b"));
    EXPECT_EQ(ListIndex(combo), -1);
    EXPECT_THROW(SetListIndex(combo, 2), vb::Error);
    SetListIndex(combo, 1);
    SetListIndex(combo, 1);
    EXPECT_EQ(listClicks, 1);

    auto *bar = new QScrollBar(Qt::Vertical, &w);
    bar->setRange(100, 1000);
    bar->setValue(100);
    OnChange(bar, [&] { ++changes; });
    EXPECT_THROW(SetSliderValue(bar, 1001), vb::Error);
    SetSliderValue(bar, 100);
    SetSliderValue(bar, 250);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(bar->value(), 250);
}

TEST(ControlEvents, OneLineListRaisesScrollOnlyForTheUser) {
    OneLineList list;
    for (int i = 3; i >= 0; --i) list.addItem(QStringLiteral(" %1").arg(i + 1));
    list.resize(list.sizeHint());
    list.show();
    int scrolls = 0;
    QObject::connect(&list, &OneLineList::Scrolled, [&] { ++scrolls; });
    list.SetListIndex(3);
    EXPECT_EQ(list.ListIndex(), 3);
    EXPECT_EQ(scrolls, 0);
    EXPECT_THROW(list.SetListIndex(4), vb::Error);
    list.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(list.TopIndex(), 2);
}

TEST(ControlEvents, ValidateWithCancelKeepsTheFocus) {
    QWidget w;
    auto *a = new QLineEdit(&w);
    auto *b = new QLineEdit(&w);
    auto *lay = new QVBoxLayout(&w);
    lay->addWidget(a);
    lay->addWidget(b);
    w.show();
    QApplication::setActiveWindow(&w);
    a->setFocus();
    QApplication::processEvents();
    bool refuse = true;
    int validations = 0;
    OnValidate(a, [&](bool &cancel) {
        ++validations;
        cancel = refuse;
    });
    b->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(validations, 1);
    EXPECT_EQ(QApplication::focusWidget(), a);
    refuse = false;
    b->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(validations, 2);
    EXPECT_EQ(QApplication::focusWidget(), b);
}

TEST(ControlEvents, TimerSwitchedOnWhileRunningKeepsItsSchedule) {
    QObject owner;
    VbTimer t(&owner, QStringLiteral("tmrX"), 10000);
    t.setTimerType(Qt::PreciseTimer);
    t.SetEnabled(true);
    QTest::qWait(30);
    const int before = t.remainingTime();
    t.SetEnabled(true);
    EXPECT_LE(t.remainingTime(), before);
    EXPECT_LT(before, 10000);
    t.SetEnabled(false);
    EXPECT_FALSE(t.Enabled());
}

TEST(MessageBoxes, DontAskAnswersWithTheDefaultButtonWithoutShowing) {
    RecordingInteraction ui;
    SetDontAsk(true);
    EXPECT_EQ(MsgBox(QStringLiteral("q"), vbYesNo | vbDefaultButton2), vbNo);
    EXPECT_EQ(MsgBox(QStringLiteral("q"), vbOKCancel), vbOK);
    EXPECT_TRUE(ui.boxes.isEmpty());
    EXPECT_EQ(MsgBoxAlways(QStringLiteral("shown"), vbInformation), vbOK);
    SetDontAsk(false);
    ui.answers.enqueue(vbCancel);
    EXPECT_EQ(MsgBox(QStringLiteral("asked"), vbOKCancel | vbQuestion), vbCancel);
    ASSERT_EQ(ui.boxes.size(), 2);
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("shown"));
    EXPECT_EQ(ui.boxes[1].style, vbOKCancel | vbQuestion);
}

TEST(MessageBoxes, MessageLogTakesEveryBoxAndAnswersWithTheDefault) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("boxes.log"));
    qputenv("SONVALE_MESSAGE_LOG", QFile::encodeName(log));
    EXPECT_EQ(MsgBox(QStringLiteral("Line one\r\nC:\\x\tend\n"), vbYesNo | vbDefaultButton2 | vbQuestion,
                     QStringLiteral("Title")),
              vbNo);
    EXPECT_EQ(MsgBoxAlways(QStringLiteral("second"), vbCritical, QStringLiteral("T2")), vbOK);
    EXPECT_TRUE(BrowseForFolder(nullptr, QStringLiteral("/tmp"), QStringLiteral("pick")).isEmpty());
    {
        // A test's own interaction still wins over the log.
        RecordingInteraction ui;
        MsgBox(QStringLiteral("recorded"));
        EXPECT_EQ(ui.boxes.size(), 1);
    }
    qunsetenv("SONVALE_MESSAGE_LOG");
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("Title\t292\tLine one\\nC:\\\\x\\tend\\n\n"
                                                             "T2\t16\tsecond\n"));
}

TEST(MessageBoxes, ClassicFilterBecomesQtFilters) {
    const QString nul(QChar(0));
    EXPECT_EQ(QtNameFilters(QStringLiteral("Log files") + nul + QStringLiteral("*.log") + nul +
                            QStringLiteral("All files") + nul + QStringLiteral("*.*") + nul),
              (QStringList{QStringLiteral("Log files (*.log)"), QStringLiteral("All files (*)")}));
}

TEST(Hourglass, EachInstanceRestoresWhatItSaved) {
    SetScreenMousePointer(vbDefault);
    {
        clsMousePointer early;
        EXPECT_EQ(ScreenMousePointer(), vbHourglass);
    }
    EXPECT_EQ(ScreenMousePointer(), vbDefault);
    auto *a = new clsMousePointer;
    auto *b = new clsMousePointer;
    delete b;
    delete a;
    EXPECT_EQ(ScreenMousePointer(), vbDefault);
    a = new clsMousePointer;
    b = new clsMousePointer;
    delete a;
    delete b;
    EXPECT_EQ(ScreenMousePointer(), vbHourglass);
    SetScreenMousePointer(vbDefault);
}

class LanguageChooser : public ::testing::Test {
protected:
    void SetUp() override {
        fw::SetLanguageFolder(dir.path());
        fw::Language() = QString();
        fw::ReleaseLocalizer();
        ini = dir.filePath(QStringLiteral("Sonvale.ini"));
    }
    void TearDown() override {
        fw::Language() = QString();
        fw::ReleaseLocalizer();
        fw::SetLanguageFolder(QString());
    }
    void Lang(const char *name, const QByteArray &content) {
        QFile f(dir.filePath(QString::fromLatin1(name) + QStringLiteral(".lang")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QTemporaryDir dir;
    QString ini;
    RecordingInteraction ui;
};

TEST_F(LanguageChooser, OkWithoutChoiceBeepsAndStaysOpen) {
    Lang("english", "30010=Choose\r\n");
    Lang("deutsch", "30010=Wählen\r\n");
    auto *dlg = new dlgLanguage(ini, nullptr);
    dlg->Load();
    ASSERT_EQ(dlg->cboLanguage->count(), 2);
    EXPECT_EQ(dlg->cboLanguage->itemText(0), QStringLiteral("deutsch"));
    SetListIndex(dlg->cboLanguage, -1); // only code can take the choice away
    dlg->cmdOK_Click();
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(dlg->IsLoaded());
    delete dlg;
}

// The dialog opens with the system's language chosen (else English, else the first), and
// Enter takes it. Each system language runs in a child of this test, which reads it from LANG
// at start.
constexpr const char *kExpectedLanguage = "SONVALE_TEST_EXPECTED_LANGUAGE";
constexpr const char *kLanguageFiles = "SONVALE_TEST_LANGUAGE_FILES";

TEST_F(LanguageChooser, StartsWithTheSystemsLanguageAndEnterTakesIt) {
    const QByteArray expected = qgetenv(kExpectedLanguage);
    if (!expected.isEmpty()) {
        for (const QByteArray &name : qgetenv(kLanguageFiles).split(','))
            Lang(name.constData(), "30010=" + name + "\r\n");
        EXPECT_EQ(PreselectedLanguage(LanguageNames()), QString::fromUtf8(expected));
        QPointer<dlgLanguage> dlg = new dlgLanguage(ini, nullptr);
        QString shown;
        QTimer::singleShot(0, [&] {
            shown = dlg->cboLanguage->currentText();
            QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : dlg->cboLanguage;
            QTest::keyClick(focus, Qt::Key_Return);
        });
        QTimer::singleShot(5000, [&] {
            if (dlg) dlg->Unload(vbFormCode); // never hangs the run
        });
        dlg->ShowModal();
        EXPECT_EQ(shown, QString::fromUtf8(expected));
        EXPECT_EQ(fw::Language(), QString::fromUtf8(expected));
        EXPECT_EQ(::ini::GetString(ini, QStringLiteral("General"), QStringLiteral("Language"), QString()),
                  QString::fromUtf8(expected));
        EXPECT_EQ(ui.beeps, 0);
        return;
    }
    const struct {
        const char *lang;
        const char *files;
        const char *chosen;
    } cases[] = {{"de_DE.UTF-8", "aaa,deutsch,english", "deutsch"},
                 {"en_GB.UTF-8", "aaa,deutsch,english", "english"},
                 {"fr_FR.UTF-8", "aaa,deutsch,english", "english"},
                 {"C", "aaa,deutsch,english", "english"},
                 {"fr_FR.UTF-8", "aaa,deutsch", "aaa"}};
    for (const auto &c : cases) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *v : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) env.remove(QLatin1String(v));
        env.insert(QStringLiteral("LANG"), QLatin1String(c.lang));
        env.insert(QLatin1String(kExpectedLanguage), QLatin1String(c.chosen));
        env.insert(QLatin1String(kLanguageFiles), QLatin1String(c.files));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=LanguageChooser.StartsWithTheSystemsLanguageAndEnterTakesIt")});
        ASSERT_TRUE(child.waitForFinished(60000)) << c.lang;
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << c.lang << "\n" << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << c.lang << "\n" << output.toStdString();
    }
}

TEST_F(LanguageChooser, ChoiceIsStoredAndLocalizesTheDialogAndTheMainWindow) {
    Lang("english", "30010=Choose your language|tip\r\n77=Main caption\r\n");
    QWidget mainWindow;
    auto *label = new QLabel(&mainWindow);
    SetLocKey(label, 77);
    QPointer<dlgLanguage> dlg = new dlgLanguage(ini, &mainWindow);
    dlg->Load();
    SetListIndex(dlg->cboLanguage, 0);
    dlg->cmdOK_Click();
    EXPECT_EQ(fw::Language(), QStringLiteral("english"));
    EXPECT_EQ(::ini::GetString(ini, QStringLiteral("General"), QStringLiteral("Language"), QString()),
              QStringLiteral("english"));
    EXPECT_EQ(label->text(), QStringLiteral("Main caption"));
    EXPECT_EQ(ui.beeps, 0);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dlg.isNull());
}

// Only a choice closes it: the window's close (Alt+F4, the window manager) and Escape leave
// it open with its choice, and take none.
TEST_F(LanguageChooser, CloseAndEscapeLeaveItOpen) {
    Lang("english", "30010=Choose\r\n");
    Lang("deutsch", "30010=Wählen\r\n");
    QPointer<dlgLanguage> dlg = new dlgLanguage(ini, nullptr);
    bool stillOpen = false;
    QTimer::singleShot(0, [&] {
        dlg->close();
        QTest::keyClick(dlg, Qt::Key_Escape);
        QTest::keyClick(dlg->cboLanguage, Qt::Key_Escape);
        QApplication::processEvents();
        stillOpen = dlg && dlg->IsLoaded() && dlg->isVisible();
        if (dlg) dlg->Unload(vbFormCode); // as a quit signal closes it
    });
    QTimer::singleShot(5000, [&] {
        if (dlg) dlg->Unload(vbFormCode); // never hangs the run
    });
    dlg->ShowModal();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(fw::Language(), QString());
    EXPECT_EQ(
        ::ini::GetString(ini, QStringLiteral("General"), QStringLiteral("Language"), QStringLiteral("-")),
        QStringLiteral("-"));
}

TEST_F(LanguageChooser, WithoutAnyLanguageFileTheDialogCanBeClosed) {
    QPointer<dlgLanguage> dlg = new dlgLanguage(ini, nullptr);
    QTimer::singleShot(0, [&] { dlg->cmdOK_Click(); });
    dlg->ShowModal();
    EXPECT_EQ(fw::Language(), QString());
    EXPECT_EQ(ui.beeps, 0);
}
