// The player's bridge from page script to host code, through the real player as root and as
// a user: the parameter field's change handler, called by page script or raised by its change
// event, runs the named procedure; a value only set runs nothing.
#include "web-host/tests/program_run_fixture.h"

using namespace webhosttest;

namespace {

using BridgeEvent = ProgramRun;

} // namespace

TEST_P(BridgeEvent, TheFieldsHandlerAndItsChangeEventRunTheProcedureOnceAndASetValueNothing) {
    // Until the player quits, page script sets a value without an event, then calls the
    // field's change handler itself, then a quarter of a second later raises the change event,
    // twice a second. The procedure quits at the change event once the direct call has run.
    Page(QStringLiteral("index.htm"), QStringLiteral("Home"),
         HostScript(0, QStringLiteral("Sub Main()\nEnd Sub\nSub Show(p)\n") +
                           AppendLine(QStringLiteral("\"got \" & p")) +
                           QStringLiteral("  Dim r, t\n  Set r = FileIO()\n  t = \"\"\n"
                                          "  If r.OpenFile(\"run.txt\", 1) Then\n    t = r.ReadAll\n"
                                          "    r.CloseFile\n  End If\n"
                                          "  If p = \"loud\" And InStr(t, \"got direct\") > 0 Then Quit\n"
                                          "End Sub")),
         QStringLiteral("<input id='Pellisto_Proc' value='Show'><input id='Pellisto_Param' value=''>"
                        "<script>\n"
                        "var n = 0, param = document.getElementById('Pellisto_Param');\n"
                        "setInterval(function () {\n"
                        "  param.value = 'quiet' + (++n);\n"
                        "  setTimeout(function () {\n"
                        "    param.value = 'direct';\n"
                        "    if (typeof param.onchange === 'function') param.onchange();\n"
                        "  }, 100);\n"
                        "  setTimeout(function () {\n"
                        "    param.value = 'loud';\n"
                        "    param.dispatchEvent(new Event('change'));\n"
                        "  }, 250);\n"
                        "}, 500);\n"
                        "</script>"));
    auto run = Start(QStringLiteral("pellisto"), {site});
    ASSERT_TRUE(run->finished(60000));
    const QStringList lines = RunLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.contains(QStringLiteral("got direct"))) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("got loud"));
    // Each call runs it once: the two kinds alternate, and a value only set runs nothing.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i] == QLatin1String("got direct") || lines[i] == QLatin1String("got loud"))
            << lines.join(u'|').toStdString();
        if (i > 0) EXPECT_NE(lines[i], lines[i - 1]) << lines.join(u'|').toStdString();
    }
}

WEBHOST_AS_ROOT_AND_AS_USER(BridgeEvent);
