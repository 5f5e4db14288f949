// The page protocol without a browser: binding elements, clicks on control elements, command
// words and their arguments, stepping through the page list, and the forwarder.
#include "framework/forms/form.h"
#include "framework/forms/recording_interaction.h"
#include "framework/forms/vb_controls.h"
#include "framework/help/forward.h"
#include "framework/help/page_dispatch.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace fw::help;
using fw::forms::Form;

namespace {

class PageForm : public Form {
public:
    explicit PageForm(const QString &name = QStringLiteral("frmMain")) : Form(name) {
        auto *lay = new QVBoxLayout(this);
        pages = new QStackedWidget(this);
        lay->addWidget(pages);
        auto *first = new QWidget;
        auto *second = new QWidget;
        pages->addWidget(first);
        pages->addWidget(second);
        chkDelTemp = fw::forms::Named(new QCheckBox(first), QStringLiteral("chkDelTemp"));
        fw::forms::OnClick(chkDelTemp, [this] { calls << QStringLiteral("chkDelTemp_Click"); });
        // On the page that is not shown.
        chkHidden = fw::forms::Named(new QCheckBox(second), QStringLiteral("chkNormalize"));
        cmdCheckUpdateNow = fw::forms::Named(new QPushButton(first), QStringLiteral("cmdCheckUpdateNow"));
        cmdDisabled = fw::forms::Named(new QPushButton(first), QStringLiteral("cmdOpenMixer"));
        cmdDisabled->setEnabled(false);
        cmdGone = fw::forms::Named(new QPushButton(first), QStringLiteral("cmdNews"));
        cmdGone->setVisible(false);
        for (int i = 0; i < 2; ++i)
            cmdGetDir[i] = fw::forms::Named(new QPushButton(second), QStringLiteral("cmdGetDir"), i);
        cmdPrivate = fw::forms::Named(new QPushButton(first), QStringLiteral("cmdPrivate"));
        optEncoder = std::make_unique<fw::forms::OptionArray>(this);
        for (int i = 0; i < 2; ++i)
            optEncoder->Add(fw::forms::Named(new QRadioButton(second), QStringLiteral("optEncoder"), i));
        optEncoder->Select(0);
        optEncoder->OnClick([this](int i) { calls << QStringLiteral("optEncoder_Click %1").arg(i); });
        procedures_.Add(QStringLiteral("cmdCheckUpdateNow_Click"), this, &PageForm::CheckUpdate);
        procedures_.Add(QStringLiteral("cmdOpenMixer_Click"), this, &PageForm::OpenMixer);
        procedures_.Add(QStringLiteral("cmdNews_Click"), this, &PageForm::OpenMixer);
        procedures_.Add(QStringLiteral("cmdGetDir_Click"), this, &PageForm::GetDir);
        procedures_.Add(QStringLiteral("SelectTab"), this, &PageForm::SelectTab);
        procedures_.Add(QStringLiteral("AddToWatchList"), this, &PageForm::AddToWatchList);
        procedures_.Add(QStringLiteral("Quit"), this, &PageForm::Quit);
        Load();
    }
    void CheckUpdate() { calls << QStringLiteral("cmdCheckUpdateNow_Click"); }
    void OpenMixer() { calls << QStringLiteral("cmdOpenMixer_Click"); }
    void GetDir(std::int16_t index) { calls << QStringLiteral("cmdGetDir_Click %1").arg(index); }
    void SelectTab(QString tab) { calls << QStringLiteral("SelectTab ") + tab; }
    void AddToWatchList(std::int16_t index, QString &song) {
        calls << QStringLiteral("AddToWatchList %1 %2").arg(index).arg(song);
    }
    void Quit() { calls << QStringLiteral("Quit"); }

    QStackedWidget *pages = nullptr;
    QCheckBox *chkDelTemp = nullptr, *chkHidden = nullptr;
    QPushButton *cmdCheckUpdateNow = nullptr, *cmdDisabled = nullptr, *cmdGone = nullptr,
                *cmdPrivate = nullptr;
    QPushButton *cmdGetDir[2] = {};
    std::unique_ptr<fw::forms::OptionArray> optEncoder;
    QStringList calls;

protected:
    void Form_Released() override {}
};

PageElement Link(const QString &name, std::optional<QString> command = std::nullopt) {
    PageElement e;
    e.tag = QStringLiteral("A");
    e.name = name;
    e.command = std::move(command);
    return e;
}

PageElement Box(const QString &name, bool checked) {
    PageElement e;
    e.tag = QStringLiteral("INPUT");
    e.type = QStringLiteral("checkbox");
    e.name = name;
    e.checked = checked;
    return e;
}

PageElement Command(const QString &command) {
    return Link(QString(), command);
}

struct Harness {
    fw::forms::RecordingInteraction ui;
    QStringList events;
    QString address = QStringLiteral("file:///help/english/intro.htm");
    PageDispatcher d{PageDispatcher::Hooks{
        [this] { events << QStringLiteral("beep"); }, [this] { events << QStringLiteral("top"); },
        [this] { events << QStringLiteral("after"); },
        [this](const QString &url, bool online) {
            events << QStringLiteral("SetUrl %1 %2").arg(url, online ? u"online" : u"local");
        },
        [this] { return address; }}};
};

} // namespace

TEST(PageBinding, NamedElementsBindToControlsAndMirrorCheckBoxes) {
    PageForm f;
    Harness h;
    fw::forms::SetCheckValue(f.chkDelTemp, 1);
    f.chkHidden->setEnabled(false);

    ElementBinding b = h.d.Bind(Box(QStringLiteral("chkDelTemp"), false));
    EXPECT_EQ(b.handler, ElementBinding::Control);
    EXPECT_TRUE(b.mirror && b.checked && !b.disabled);
    EXPECT_TRUE(b.addClickCommand);

    b = h.d.Bind(Box(QStringLiteral("chkNormalize"), true));
    EXPECT_TRUE(b.mirror && !b.checked && b.disabled);

    // Option buttons mirror their Value too.
    PageElement opt = Box(QStringLiteral("optEncoder"), false);
    opt.type = QStringLiteral("radio");
    opt.index = QStringLiteral("0");
    b = h.d.Bind(opt);
    EXPECT_TRUE(b.mirror && b.checked);
    opt.index = QStringLiteral("1");
    EXPECT_FALSE(h.d.Bind(opt).checked);

    // A button bound by a link: no mirrored state; a command of its own is kept.
    b = h.d.Bind(Link(QStringLiteral("cmdCheckUpdateNow"), QStringLiteral("setfocus")));
    EXPECT_EQ(b.handler, ElementBinding::Control);
    EXPECT_FALSE(b.mirror || b.addClickCommand);

    // A control array member needs its index; an unknown control stays unbound but still
    // gets command="click".
    PageElement dir = Link(QStringLiteral("cmdGetDir"));
    EXPECT_EQ(h.d.Bind(dir).handler, ElementBinding::None);
    dir.index = QStringLiteral("1");
    EXPECT_EQ(h.d.Bind(dir).handler, ElementBinding::Control);
    b = h.d.Bind(Link(QStringLiteral("cmdNoSuchThing")));
    EXPECT_EQ(b.handler, ElementBinding::None);
    EXPECT_TRUE(b.addClickCommand);

    // A form that is not loaded, and other tags, bind nothing.
    PageElement other = Link(QStringLiteral("chkDelTemp"));
    other.form = QStringLiteral("frmCoverButtons");
    EXPECT_EQ(h.d.Bind(other).handler, ElementBinding::None);
    PageElement div = Link(QStringLiteral("chkDelTemp"));
    div.tag = QStringLiteral("DIV");
    EXPECT_EQ(h.d.Bind(div).handler, ElementBinding::None);

    // Unnamed elements bind only when they carry a command.
    EXPECT_EQ(h.d.Bind(Command(QStringLiteral("go next"))).handler, ElementBinding::Command);
    EXPECT_EQ(h.d.Bind(Link(QString())).handler, ElementBinding::None);
}

TEST(PageBinding, ClicksOperateControlsByTheirOwnFlags) {
    PageForm f;
    Harness h;
    // Checking the page's box checks the window's box, which runs its handler.
    h.d.DispatchControl(Box(QStringLiteral("chkDelTemp"), true));
    EXPECT_EQ(fw::forms::CheckValue(f.chkDelTemp), 1);
    EXPECT_EQ(f.calls, QStringList{QStringLiteral("chkDelTemp_Click")});

    // A box on the page of the window that is not shown is still clickable.
    ASSERT_FALSE(f.chkHidden->isVisibleTo(&f));
    h.d.DispatchControl(Box(QStringLiteral("chkNormalize"), true));
    EXPECT_EQ(fw::forms::CheckValue(f.chkHidden), 1);

    // Choosing a page's option button selects the window's, which runs the array's handler.
    f.calls.clear();
    PageElement opt = Box(QStringLiteral("optEncoder"), true);
    opt.type = QStringLiteral("radio");
    opt.index = QStringLiteral("1");
    h.d.DispatchControl(opt);
    EXPECT_EQ(f.optEncoder->Selected(), 1);
    EXPECT_EQ(f.calls, QStringList{QStringLiteral("optEncoder_Click 1")});

    // A link calls the button's public procedure with the window brought to the top.
    f.calls.clear();
    h.d.DispatchControl(Link(QStringLiteral("cmdCheckUpdateNow")));
    PageElement dir = Link(QStringLiteral("cmdGetDir"));
    dir.index = QStringLiteral("1");
    h.d.DispatchControl(dir);
    EXPECT_EQ(f.calls,
              (QStringList{QStringLiteral("cmdCheckUpdateNow_Click"), QStringLiteral("cmdGetDir_Click 1")}));
    EXPECT_EQ(h.events, (QStringList{QStringLiteral("top"), QStringLiteral("after"), QStringLiteral("top"),
                                     QStringLiteral("after")}));

    // Disabled or hidden controls, controls without a public procedure, unknown controls and
    // forms that are not loaded beep and call nothing.
    struct Case {
        PageElement e;
        const char *why;
    };
    PageElement notLoaded = Link(QStringLiteral("cmdCheckUpdateNow"));
    notLoaded.form = QStringLiteral("frmQuickButtons");
    const Case beeps[] = {{Link(QStringLiteral("cmdOpenMixer")), "disabled"},
                          {Link(QStringLiteral("cmdNews")), "hidden"},
                          {Link(QStringLiteral("cmdPrivate")), "no public procedure"},
                          {Link(QStringLiteral("cmdNoSuchThing")), "no such control"},
                          {notLoaded, "form not loaded"}};
    for (const Case &c : beeps) {
        f.calls.clear();
        h.events.clear();
        h.d.DispatchControl(c.e);
        EXPECT_TRUE(f.calls.isEmpty()) << c.why;
        EXPECT_TRUE(h.events.contains(QStringLiteral("beep"))) << c.why;
    }

    // "setfocus" only gives the focus; other commands do nothing.
    h.events.clear();
    f.calls.clear();
    h.d.DispatchControl(Link(QStringLiteral("cmdCheckUpdateNow"), QStringLiteral("SetFocus")));
    h.d.DispatchControl(Link(QStringLiteral("cmdCheckUpdateNow"), QStringLiteral("hover")));
    EXPECT_TRUE(f.calls.isEmpty());
    EXPECT_TRUE(h.events.isEmpty());
}

TEST(PageCommands, WordsBecomeProcedureCallsWithConvertedArguments) {
    EXPECT_EQ(CommandWords(QStringLiteral("SelectTab  TAB_AUDIO")),
              (QStringList{QStringLiteral("SelectTab"), QString(), QStringLiteral("TAB_AUDIO")}));
    struct Arg {
        const char *word;
        QVariant value;
    };
    const Arg args[] = {{"1", QVariant::fromValue<qint32>(1)},      {"2.5", QVariant::fromValue<qint32>(2)},
                        {"3.5", QVariant::fromValue<qint32>(4)},    {"-7", QVariant::fromValue<qint32>(-7)},
                        {"Song", QVariant(QStringLiteral("Song"))}, {"", QVariant(QString())}};
    for (const Arg &a : args) {
        const QVariant v = CommandArgument(QString::fromLatin1(a.word));
        EXPECT_EQ(v.typeId(), a.value.typeId()) << a.word;
        EXPECT_EQ(v, a.value) << a.word;
    }

    PageForm f;
    Harness h;
    struct Case {
        const char *command;
        QStringList calls;
        bool beep;
    };
    const Case cases[] = {
        {"SelectTab TAB_AUDIO", {QStringLiteral("SelectTab TAB_AUDIO")}, false},
        {"selecttab TAB_PAUSE", {QStringLiteral("SelectTab TAB_PAUSE")}, false},
        {"AddToWatchList 1 Song", {QStringLiteral("AddToWatchList 1 Song")}, false},
        {"AddToWatchList 0.5 Song", {QStringLiteral("AddToWatchList 0 Song")}, false},
        {"Quit", {QStringLiteral("Quit")}, false},
        // a double blank gives an empty word, hence one argument too many
        {"SelectTab  TAB_AUDIO", {}, true},
        {"SelectTab", {}, true},
        {"AddToWatchList x Song", {}, true},
        {"NoSuchProcedure", {}, true},
        {"DispatchCommand", {}, true},
        // more than three words call nothing
        {"AddToWatchList 1 Song extra", {}, false},
    };
    for (const Case &c : cases) {
        f.calls.clear();
        h.events.clear();
        h.d.DispatchCommand(Command(QString::fromLatin1(c.command)));
        EXPECT_EQ(f.calls, c.calls) << c.command;
        EXPECT_EQ(h.events.contains(QStringLiteral("beep")), c.beep) << c.command;
    }

    // A command for a form that is not loaded does nothing, not even a beep.
    PageElement e = Command(QStringLiteral("SelectTab TAB_AUDIO"));
    e.form = QStringLiteral("frmCoverButtons");
    h.events.clear();
    h.d.DispatchCommand(e);
    EXPECT_TRUE(h.events.isEmpty());
    h.d.BaseForm = QStringLiteral("frmmain");
    h.d.DispatchCommand(Command(QStringLiteral("Quit")));
    EXPECT_TRUE(h.events.isEmpty());
}

TEST(PageCommands, GoStepsThroughTheActivePages) {
    Harness h;
    h.d.ActivePages = {{QStringLiteral("intro"), QStringLiteral("intro.htm")},
                       {QStringLiteral("device"), QStringLiteral("wiz_device.htm")},
                       {QStringLiteral("folders"), QStringLiteral("wiz_folders.htm")}};
    struct Case {
        const char *address;
        const char *command;
        const char *result; // "" = nothing
    };
    const Case cases[] = {
        {"file:///h/intro.htm", "go next", "SetUrl wiz_device.htm local"},
        {"file:///h/wiz_device.htm#top", "go next", "SetUrl wiz_folders.htm local"},
        {"file:///h/WIZ_DEVICE.HTM?a=1#x", "go prev", "SetUrl intro.htm local"},
        {"file:///h/wiz_folders.htm", "go next", ""},
        {"file:///h/intro.htm", "go prev", ""},
        {"file:///h/elsewhere.htm", "go next", "SetUrl intro.htm local"},
        {"file:///h/elsewhere.htm", "go prev", ""},
        {"file:///h/intro.htm", "go nextpage", "SetUrl wiz_device.htm local"},
        {"file:///h/intro.htm", "go FOLDERS", "SetUrl wiz_folders.htm local"},
        {"file:///h/intro.htm", "go nowhere", "SetUrl  local"},
        {"file:///h/intro.htm", "GO", ""},
    };
    for (const Case &c : cases) {
        h.events.clear();
        h.address = QString::fromLatin1(c.address);
        h.d.DispatchCommand(Command(QString::fromLatin1(c.command)));
        const QStringList want = *c.result ? QStringList{QString::fromLatin1(c.result)} : QStringList{};
        EXPECT_EQ(h.events, want) << c.address << " " << c.command;
    }
    EXPECT_EQ(PageFileOf(QStringLiteral("https://h.example/help/english/page.htm?x=/y#z/w")),
              QStringLiteral("page.htm"));
    h.d.OnlineMode = true;
    h.events.clear();
    h.address = QStringLiteral("https://h.example/help/english/intro.htm");
    h.d.DispatchCommand(Command(QStringLiteral("go next")));
    EXPECT_EQ(h.events, QStringList{QStringLiteral("SetUrl wiz_device.htm online")});
    // An empty list steps nowhere.
    h.d.ActivePages.clear();
    h.events.clear();
    h.d.DispatchCommand(Command(QStringLiteral("go next")));
    EXPECT_TRUE(h.events.isEmpty());
}

TEST(PageCommands, PageVersions) {
    struct Case {
        const char *content;
        int version;
    };
    const Case cases[] = {{"2", 2}, {" 2 ", 2}, {"1", 1}, {"1.5", 2}, {"2.5", 2}, {"abc", 0}, {"", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(PageVersion(QString::fromLatin1(c.content)), c.version) << c.content;
}

namespace {
class Target : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void First() { calls << QStringLiteral("First"); }
    Q_INVOKABLE void Second() { calls << QStringLiteral("Second"); }
    QStringList calls;
};
} // namespace

TEST(Forwarder, CallsTheArmedMethodAndIgnoresAGoneDestination) {
    clsForward fwd;
    fwd.DefaultMethod(); // never armed: nothing
    auto *t = new Target;
    fwd.SetDestination(t, QStringLiteral("First"));
    fwd.DefaultMethod();
    fwd.SetDestination(t, QStringLiteral("Second"));
    fwd.DefaultMethod();
    EXPECT_EQ(t->calls, (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
    fwd.SetDestination(t, QStringLiteral("Missing"));
    EXPECT_THROW(fwd.DefaultMethod(), fw::forms::NoSuchProcedure);
    delete t;
    EXPECT_NO_THROW(fwd.DefaultMethod());
}

#include "page_dispatch_test.moc"
