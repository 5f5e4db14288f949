// The recorder's main window driven by its shipped assistant pages through the real help
// window: a page from the help folder changes the recorder's settings, the same page from
// elsewhere changes nothing.
#include "framework/help/frm_wizard.h"
#include "framework/help/tests/help_pages_fixture.h"
#include "main_window_fixture.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QWebEnginePage>

namespace rec::testing {

namespace {

using fw::forms::CheckValue;
using fw::help::testing::RunInPage;

class HelpPagesTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        fw::help::testing::CopyShippedHelp(programFolder);
        fw::help::InstallHelpWindow({programFolder, &ctx.AssistantActive});
    }
    void TearDown() override {
        if (auto *w = Wizard()) w->Unload();
        QTest::qWait(50);
        fw::forms::FormRegistry::Instance().RemoveMaker(QStringLiteral("frmWizard"));
        MainWindowTest::TearDown();
    }
    fw::help::frmWizard *Wizard() const {
        return qobject_cast<fw::help::frmWizard *>(
            fw::forms::FormRegistry::Instance().Find(QStringLiteral("frmWizard")));
    }
    // Waits for the page now loading to ask to be bound; its answer.
    static bool WaitForCheck(fw::help::frmWizard *w, bool *trusted) {
        QSignalSpy checked(w, &fw::help::frmWizard::PageChecked);
        if (!checked.wait(60000)) return false;
        *trusted = checked.first().at(0).toBool();
        return true;
    }
    // Opens page from the help folder and waits until it asked to be bound; nullptr on failure.
    fw::help::frmWizard *OpenPage(const QString &page, bool *trusted) const {
        fw::forms::CallFormProcedure(QStringLiteral("frmWizard"), QStringLiteral("SetUrl"), {page, false});
        fw::help::frmWizard *w = Wizard();
        return w && WaitForCheck(w, trusted) ? w : nullptr;
    }
    static void Click(fw::help::frmWizard *w, const QString &selector) {
        RunInPage(w->Page(), QStringLiteral("document.querySelector('%1').click(); true").arg(selector));
    }
};

} // namespace

TEST_F(HelpPagesTest, FoldersAssistantPageSetsTheRecordersOptionsAndTabs) {
    frmMain &f = Open();
    f.show();
    ASSERT_EQ(CheckValue(f.chkDelTemp), 0);
    bool trusted = false;
    fw::help::frmWizard *w = OpenPage(QStringLiteral("wiz_folders.htm"), &trusted);
    ASSERT_TRUE(w);
    ASSERT_TRUE(trusted);
    EXPECT_EQ(
        RunInPage(w->Page(), QStringLiteral("document.querySelector('input[name=chkDelTemp]').checked")),
        QVariant(false));

    Click(w, QStringLiteral("input[name=chkDelTemp]"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Ini(QStringLiteral("Options"), QStringLiteral("DelTemp")) == u"1"; }, 10000));
    EXPECT_EQ(CheckValue(f.chkDelTemp), 1);
    EXPECT_TRUE(ctx.settings.DelTemp);
    Click(w, QStringLiteral("a[command=\"SelectTab TAB_FOLDERS\"]"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.SelectedTabKey() == u"TAB_FOLDERS"; }, 10000));

    // The same page copied out of the help folder is not even loaded: nothing there to click.
    QFile::copy(programFolder + QStringLiteral("/Help/english/wiz_folders.htm"),
                programFolder + QStringLiteral("/wiz_folders.htm"));
    f.SelectTab(QStringLiteral("TAB_ABOUT"));
    QSignalSpy loaded(w->Page(), &QWebEnginePage::loadFinished);
    w->Page()->load(QUrl::fromLocalFile(programFolder + QStringLiteral("/wiz_folders.htm")));
    ASSERT_TRUE(loaded.wait(60000));
    EXPECT_EQ(RunInPage(w->Page(), QStringLiteral("document.querySelector('input[name=chkDelTemp]') === null")),
              QVariant(true));
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("DelTemp")), QStringLiteral("1"));
    EXPECT_EQ(f.SelectedTabKey(), QStringLiteral("TAB_ABOUT"));
}

// A page from outside the help folder, framed by a help page, cannot reach the help page's
// elements: its script's clicks and changes operate nothing, and the help page's own elements
// still do.
TEST_F(HelpPagesTest, AFramedPageFromElsewhereOperatesNothing) {
    frmMain &f = Open();
    f.show();
    f.SelectTab(QStringLiteral("TAB_ABOUT"));
    const QString outside = programFolder + QStringLiteral("/elsewhere.htm");
    QFile foreign(outside);
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("<html><body><script>\n"
                  "window.addEventListener('load', function () {\n"
                  "  try {\n"
                  "    var d = parent.document;\n"
                  "    var link = d.querySelector('a[command=\"SelectTab TAB_FOLDERS\"]');\n"
                  "    d.querySelector('input[name=chkDelTemp]').click();\n"
                  "    link.click();\n"
                  "    link.setAttribute('command', 'SelectTab TAB_LOG');\n"
                  "    d.body.setAttribute('data-reached', '1');\n"
                  "  } catch (e) {}\n"
                  "});\n"
                  "</script></body></html>");
    foreign.close();
    // A help page of the folder: the assistant's folder page with that page in a frame.
    const QString folder = programFolder + QStringLiteral("/Help/english/");
    QFile page(folder + QStringLiteral("wiz_folders.htm"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    QString html = QString::fromUtf8(page.readAll());
    page.close();
    html.replace(QStringLiteral("</body>"),
                 QStringLiteral("<iframe src='%1' onload=\"document.body.setAttribute('data-framed', '1')\">"
                                "</iframe></body>")
                     .arg(QUrl::fromLocalFile(outside).toString()));
    QFile framing(folder + QStringLiteral("wiz_framing.htm"));
    ASSERT_TRUE(framing.open(QIODevice::WriteOnly));
    framing.write(html.toUtf8());
    framing.close();

    bool trusted = false;
    fw::help::frmWizard *w = OpenPage(QStringLiteral("wiz_framing.htm"), &trusted);
    ASSERT_TRUE(w);
    ASSERT_TRUE(trusted);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return RunInPage(w->Page(), QStringLiteral("document.body.getAttribute('data-framed')")).toString() == u"1"; },
        30000));
    EXPECT_EQ(RunInPage(w->Page(), QStringLiteral("document.body.getAttribute('data-reached')")), QVariant());
    // The page's own box still works and ticks it (a click of the framed page's would have
    // ticked it first, and this one cleared it again); by the time it arrived, any earlier
    // click had.
    EXPECT_EQ(CheckValue(f.chkDelTemp), 0);
    Click(w, QStringLiteral("input[name=chkDelTemp]"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Ini(QStringLiteral("Options"), QStringLiteral("DelTemp")) == u"1"; }, 10000));
    EXPECT_EQ(f.SelectedTabKey(), QStringLiteral("TAB_ABOUT"));
    Click(w, QStringLiteral("a[command=\"SelectTab TAB_FOLDERS\"]"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.SelectedTabKey() == u"TAB_FOLDERS"; }, 10000));
}

TEST_F(HelpPagesTest, FirstRunPageTicksTheHiddenStartupBox) {
    frmMain &f = Open();
    f.show();
    bool trusted = false;
    fw::help::frmWizard *w = OpenPage(QStringLiteral("1st.htm"), &trusted);
    ASSERT_TRUE(w);
    ASSERT_TRUE(trusted);
    // The box lies outside the window, yet the page operates it.
    Click(w, QStringLiteral("input[name=chkNoStartupInfo]"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Ini(QStringLiteral("Options"), QStringLiteral("NoStartupInfo")) == u"1"; }, 10000));
    // "go wizard" opens the assistant's first page.
    Click(w, QStringLiteral("a[command=\"go wizard\"]"));
    ASSERT_TRUE(WaitForCheck(w, &trusted));
    EXPECT_TRUE(w->Page()->url().path().endsWith(QStringLiteral("/wizard.htm")));
}

TEST_F(HelpPagesTest, HelpKeysOpenTheTabsPageBesideTheMainWindow) {
    frmMain &f = Open();
    f.show();
    f.SelectTab(QStringLiteral("TAB_PAUSE"));
    QTest::keyClick(&f, Qt::Key_F1, Qt::AltModifier);
    fw::help::frmWizard *w = Wizard();
    ASSERT_TRUE(w);
    bool trusted = false;
    ASSERT_TRUE(WaitForCheck(w, &trusted));
    EXPECT_TRUE(w->Page()->url().path().endsWith(QStringLiteral("/pauserecognition.htm")));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Pause Recognition"));
    EXPECT_TRUE(w->isVisible());
    // The procedures that pages call to record are there.
    for (const char *name : {"cmdStartStop_Click", "cmdQuickRecord_Click", "cmdSkipThisRecording_Click"})
        EXPECT_TRUE(f.Procedures().Has(QString::fromLatin1(name))) << name;
}

} // namespace rec::testing

namespace rec::testing {

// Every page of the shipped manual exists in both languages, its links lead to pages of its
// folder, and what its assistant pages name is there: controls of the main window, commands
// of the main window, pages of the page list.
TEST_F(HelpPagesTest, ShippedManualIsCompleteAndNamesWhatExists) {
    frmMain &f = Open();
    const QString help = QStringLiteral(SONVALE_SOURCE_DIR "/data/Help/");
    const QStringList english = QDir(help + QStringLiteral("english")).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(QDir(help + QStringLiteral("deutsch")).entryList(QDir::Files, QDir::Name), english);
    const fw::help::NavList nav =
        fw::help::ReadLocalPages(QStringLiteral(SONVALE_SOURCE_DIR "/data/Sonvale.nav"));
    for (const fw::help::NavEntry &e : nav) EXPECT_TRUE(english.contains(e.Url)) << e.Url.toStdString();
    // Pages the programs open by name.
    for (const char *page : {"index.htm",
                             "wizard.htm",
                             "search.htm",
                             "1st.htm",
                             "encode.htm",
                             "quickbuttons.htm",
                             "wiz_lame.htm",
                             "wiz_wma.htm",
                             "recording.htm",
                             "audio.htm",
                             "pauserecognition.htm",
                             "mp3wma.htm",
                             "options1.htm",
                             "options2.htm",
                             "folders.htm",
                             "logfile.htm",
                             "include.htm",
                             "exclude.htm",
                             "about.htm",
                             "vista.htm"})
        EXPECT_TRUE(english.contains(QString::fromLatin1(page))) << page;

    const QRegularExpression tag(QStringLiteral("<(a|input)\\b([^>]*)>"),
                                 QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression attr(QStringLiteral("(\\w+)=\"([^\"]*)\""));
    int named = 0; // the pattern found the pages' control elements at all
    for (const char *language : {"english", "deutsch"})
        for (const QString &page : english) {
            if (!page.endsWith(QStringLiteral(".htm"))) continue;
            SCOPED_TRACE((QString::fromLatin1(language) + u'/' + page).toStdString());
            QFile file(help + QString::fromLatin1(language) + u'/' + page);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(file.readAll());
            for (auto it = tag.globalMatch(html); it.hasNext();) {
                QMap<QString, QString> a;
                const QString attrs = it.next().captured(2);
                for (auto at = attr.globalMatch(attrs); at.hasNext();) {
                    const auto m = at.next();
                    a[m.captured(1).toLower()] = m.captured(2);
                }
                const QString href = a.value(QStringLiteral("href"));
                if (!href.isEmpty() && href != u"#") {
                    EXPECT_TRUE(english.contains(href)) << href.toStdString();
                }
                if (a.contains(QStringLiteral("name"))) {
                    ++named;
                    const int index =
                        a.contains(QStringLiteral("index")) ? a[QStringLiteral("index")].toInt() : -1;
                    EXPECT_TRUE(f.Control(a[QStringLiteral("name")], index))
                        << a[QStringLiteral("name")].toStdString() << " " << index;
                } else if (a.contains(QStringLiteral("command"))) {
                    const QStringList words = a[QStringLiteral("command")].split(u' ');
                    if (words[0] == u"go")
                        EXPECT_TRUE(words[1] == u"next" || words[1] == u"prev" ||
                                    fw::help::FindNavEntryByName(nav, words[1]) > 0)
                            << words.join(u' ').toStdString();
                    else
                        EXPECT_TRUE(f.Procedures().Has(words[0])) << words[0].toStdString();
                }
            }
        }
    EXPECT_GT(named, 0);
}

} // namespace rec::testing

namespace rec::testing {

// What the manual shows in bold (buttons, boxes, tabs) is written as the window shows it in
// that language, so a reader finds the control by its caption.
TEST(ShippedManual, BoldNamesAreTheWindowsCaptions) {
    const QString data = QStringLiteral(SONVALE_SOURCE_DIR "/data/");
    const QRegularExpression bold(QStringLiteral("<b>([^<]*)</b>"));
    for (const char *language : {"english", "deutsch"}) {
        QFile lang(data + QString::fromLatin1(language) + QStringLiteral(".lang"));
        ASSERT_TRUE(lang.open(QIODevice::ReadOnly));
        QStringList captions;
        for (const QString &line : QString::fromUtf8(lang.readAll()).split(u'\n')) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0) continue;
            QString caption = line.mid(eq + 1).trimmed().section(u'|', 0, 0);
            if (caption.startsWith(u'"')) caption = caption.mid(1);
            if (caption.endsWith(u'"')) caption.chop(1);
            caption.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
            captions << caption.simplified();
        }
        const QDir pages(data + QStringLiteral("Help/") + QString::fromLatin1(language));
        for (const QString &page : pages.entryList({QStringLiteral("*.htm")}, QDir::Files)) {
            QFile file(pages.filePath(page));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(file.readAll());
            for (auto it = bold.globalMatch(html); it.hasNext();) {
                QString name = it.next().captured(1).simplified();
                name.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
                if (name.endsWith(u':')) name.chop(1);
                const bool shown = std::any_of(captions.begin(), captions.end(),
                                               [&](const QString &c) { return c.contains(name); });
                EXPECT_TRUE(shown) << language << "/" << page.toStdString() << ": " << name.toStdString();
            }
        }
    }
}

} // namespace rec::testing
