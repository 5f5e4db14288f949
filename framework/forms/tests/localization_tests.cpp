// Language files, message texts and the localization of windows.
#include "framework/forms/localize_controls.h"
#include "framework/forms/recording_interaction.h"
#include "framework/forms/vb_controls.h"
#include "framework/localizer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>

using namespace fw;
using namespace fw::forms;

namespace {

class LanguageFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        SetLanguageFolder(dir.path());
        Language() = QString();
        ReleaseLocalizer();
        InstallLanguageFileReport();
    }
    void TearDown() override {
        Language() = QString();
        ReleaseLocalizer();
        SetLanguageFolder(QString());
    }
    void Write(const QString &name, const QByteArray &content) {
        QFile f(dir.filePath(name + QStringLiteral(".lang")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    void Use(const QString &name) {
        Language() = name;
        ReleaseLocalizer();
    }
    QTemporaryDir dir;
    RecordingInteraction ui;
};

const QByteArray kEnglish = "703=Please enter a number between %1 and %2.\r\n"
                            "705=Silence for %1 seconds\r\n"
                            "710=First line\\nsecond line\r\n"
                            "1020=Record current song|Records the song playing now\r\n"
                            "1021=|Only a tool tip\r\n"
                            "1022=:1020\r\n"
                            "1023=:1022|:1020\r\n"
                            "1024=:9999\r\n"
                            "1025=Typed text\r\n"
                            "110=Recording|The recording tab\r\n"
                            "KeyItem=Shown item\r\n";

} // namespace

TEST_F(LanguageFolder, FormatMsgFillsParametersAndLineBreaks) {
    Write(QStringLiteral("english"), kEnglish);
    Use(QStringLiteral("english"));
    EXPECT_EQ(FormatMsg(703, {50, 10000}), QStringLiteral("Please enter a number between 50 and 10000."));
    EXPECT_EQ(FormatMsg(QStringLiteral("705"), {12}), QStringLiteral("Silence for 12 seconds"));
    EXPECT_EQ(FormatMsg(710), QStringLiteral("First line\nsecond line"));
    EXPECT_EQ(FormatMsg(9999), QString());
    // Tool tips and references are no message texts.
    EXPECT_EQ(FormatMsg(1021), QString());
    EXPECT_EQ(FormatMsg(1022), QStringLiteral(":1020"));
}

TEST_F(LanguageFolder, NoLanguageGivesEmptyTextsAndTouchesNoControl) {
    Write(QStringLiteral("english"), kEnglish);
    EXPECT_EQ(FormatMsg(703, {1, 2}), QString());
    QWidget form;
    auto *label = new QLabel(QStringLiteral("Design"), &form);
    SetLocKey(label, 1020);
    label->setToolTip(QStringLiteral("design tip"));
    LocalizeControls(&form);
    EXPECT_EQ(label->text(), QStringLiteral("Design"));
    EXPECT_EQ(label->toolTip(), QStringLiteral("design tip"));
}

TEST_F(LanguageFolder, MissingFileKeepsCaptionsAndClearsKeyedToolTips) {
    Use(QStringLiteral("klingon"));
    QWidget form;
    auto *label = new QLabel(QStringLiteral("Design"), &form);
    SetLocKey(label, 1020);
    label->setToolTip(QStringLiteral("design tip"));
    LocalizeControls(&form);
    EXPECT_EQ(label->text(), QStringLiteral("Design"));
    EXPECT_EQ(label->toolTip(), QString());
    EXPECT_EQ(FormatMsg(703), QString());
}

TEST_F(LanguageFolder, ControlsTakeCaptionsToolTipsAndReferences) {
    Write(QStringLiteral("english"), kEnglish);
    Use(QStringLiteral("english"));
    QWidget form;
    SetFormLocKey(&form, 1020);
    struct Case {
        int key;
        QString caption;
        QString tip;
    };
    const Case cases[] = {
        {1020, QStringLiteral("Record current song"), QStringLiteral("Records the song playing now")},
        {1021, QStringLiteral("design"), QStringLiteral("Only a tool tip")},
        {1022, QStringLiteral("Record current song"), QString()},
        {1023, QStringLiteral(":1020"), QStringLiteral("Records the song playing now")},
        {1024, QStringLiteral("design"), QString()},
        {0, QStringLiteral("design"), QStringLiteral("design tip")},
    };
    QList<QPushButton *> buttons;
    for (const Case &c : cases) {
        auto *b = new QPushButton(QStringLiteral("design"), &form);
        b->setToolTip(QStringLiteral("design tip"));
        SetLocKey(b, c.key);
        buttons << b;
    }
    auto *box = new QLineEdit(QStringLiteral("old"), &form);
    SetLocKey(box, 1025);
    LocalizeControls(&form);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].key);
        EXPECT_EQ(buttons[i]->text(), cases[i].caption);
        EXPECT_EQ(buttons[i]->toolTip(), cases[i].tip);
    }
    EXPECT_EQ(box->text(), QStringLiteral("Typed text"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Record current song"));
}

TEST_F(LanguageFolder, TabsAndComboItemsAreLocalizedOnlyTheFirstTime) {
    Write(QStringLiteral("english"), kEnglish);
    Use(QStringLiteral("english"));
    QWidget form;
    auto *tabs = new QTabBar(&form);
    tabs->addTab(QStringLiteral("Design tab"));
    tabs->setTabToolTip(0, QStringLiteral("110"));
    auto *combo = new QComboBox(&form);
    combo->addItems({QStringLiteral("KeyItem"), QStringLiteral("plain")});
    LocalizeControls(&form);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Recording"));
    EXPECT_EQ(tabs->tabToolTip(0), QStringLiteral("The recording tab"));
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Shown item"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("plain"));
    LocalizeControls(&form);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Recording"));
    EXPECT_EQ(tabs->tabToolTip(0), QString());
}

TEST_F(LanguageFolder, RepeatedKeyIsReportedPerPartAndFirstTextWins) {
    Write(QStringLiteral("english"), "5=first|first tip\r\n6=other\r\n5=second|second tip\r\n");
    Use(QStringLiteral("english"));
    EXPECT_EQ(FormatMsg(5), QStringLiteral("first"));
    ASSERT_EQ(ui.boxes.size(), 2);
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("Item 5 exists twice in language file!"));
    EXPECT_EQ(ui.boxes[0].title, dir.filePath(QStringLiteral("english.lang")));
    EXPECT_EQ(ui.boxes[0].style, vbExclamation);
}

TEST_F(LanguageFolder, ReleasedLocalizerReadsTheNewLanguage) {
    Write(QStringLiteral("english"), "1=Yes\r\n");
    Write(QStringLiteral("deutsch"), "1=Ja\r\n");
    Use(QStringLiteral("english"));
    EXPECT_EQ(FormatMsg(1), QStringLiteral("Yes"));
    Language() = QStringLiteral("deutsch");
    EXPECT_EQ(FormatMsg(1), QStringLiteral("Yes")); // read once, until released
    ReleaseLocalizer();
    EXPECT_EQ(FormatMsg(1), QStringLiteral("Ja"));
}
