// The player's bridge from page script to host code, through the real player as root and as
// a user: the change event of the parameter field runs the named procedure; a value only set
// runs nothing.
#include "web-host/tests/program_run_fixture.h"

using namespace webhosttest;

namespace {

using BridgeEvent = ProgramRun;

} // namespace

TEST_P(BridgeEvent, TheChangeEventRunsTheProcedureAndASetValueNothing) {
    // Until the player quits, page script sets a value without an event, then a quarter of a
    // second later another one with the change event, twice a second.
    Page(QStringLiteral("index.htm"), QStringLiteral("Home"),
         HostScript(0, QStringLiteral("Sub Main()\nEnd Sub\nSub Show(p)\n") +
                           AppendLine(QStringLiteral("\"got \" & p")) +
                           QStringLiteral("  If p = \"loud\" Then Quit\nEnd Sub")),
         QStringLiteral("<input id='Pellisto_Proc' value='Show'><input id='Pellisto_Param' value=''>"
                        "<script>\n"
                        "var n = 0, param = document.getElementById('Pellisto_Param');\n"
                        "setInterval(function () {\n"
                        "  param.value = 'quiet' + (++n);\n"
                        "  setTimeout(function () {\n"
                        "    param.value = 'loud';\n"
                        "    param.dispatchEvent(new Event('change'));\n"
                        "  }, 250);\n"
                        "}, 500);\n"
                        "</script>"));
    auto run = Start(QStringLiteral("pellisto"), {site});
    ASSERT_TRUE(run->finished(60000));
    EXPECT_EQ(RunLines(), QStringList{QStringLiteral("got loud")});
}

WEBHOST_AS_ROOT_AND_AS_USER(BridgeEvent);
