// Bad input ends in an error state, never in a crash or a hang: syntax errors with their
// position, runaway loops stopped by the budget, deep recursion, huge strings and arrays.
#include "platform/script/script_error.h"
#include "platform/script/tests/script_harness.h"

#include <gtest/gtest.h>

using namespace script;
using script::testing::Harness;

TEST(ScriptBadInput, SyntaxErrorsCarryTheirPosition) {
    struct Row {
        const char *code;
        int number, line, column;
    };
    const Row rows[] = {
        {"Sub Main\n  Dim x\n  x = (1 + \nEnd Sub", 1023, 3, 12},
        {"Sub Main\n  For i = 1 To 3\n    x = i\nEnd Sub", 1020, 4, 1},
        {"Sub Main\n  If x Then\n    y = 1\n", 1014, 4, 1},
        {"Sub Main\n  Do\n  x = 1\nEnd Sub", 1019, 4, 1},
        {"x = \"open\nSub Main : End Sub", 1033, 1, 10},
        {"Sub Main\n  x = 1 2\nEnd Sub", 1025, 2, 9},
        {"Class Foo\nEnd Class", 1052, 1, 1},
        {"Sub Main(\nEnd Sub", 1010, 1, 10},
        {"Exit Sub", 1039, 1, 6},
        {"Sub A(x, x)\nEnd Sub", 1041, 1, 10},
        {"Sub Main\n  Sub Inner\n  End Sub\nEnd Sub", 1024, 2, 3},
    };
    for (const Row &r : rows) {
        Harness h;
        EXPECT_FALSE(h.sc.addCode(QString::fromUtf8(r.code))) << r.code;
        const ErrorInfo &e = h.sc.error();
        EXPECT_EQ(e.number, r.number) << r.code << ": " << e.description.toStdString();
        EXPECT_EQ(e.line, r.line) << r.code;
        EXPECT_EQ(e.column, r.column) << r.code;
        EXPECT_EQ(e.source, QStringLiteral("VBScript compilation error"));
        EXPECT_FALSE(e.description.isEmpty());
    }
}

TEST(ScriptBadInput, RuntimeErrorsNameTheLineOfTheirCode) {
    Harness h;
    ASSERT_TRUE(h.sc.addCode(QStringLiteral("Function Half(x)\n  Half = x / 2\nEnd Function\n")));
    ASSERT_TRUE(h.sc.addCode(QStringLiteral("Sub Main\n  Host.Echo Half(\"abc\")\nEnd Sub")));
    EXPECT_FALSE(h.sc.run(QStringLiteral("Main")).has_value());
    const ErrorInfo &e = h.sc.error();
    EXPECT_EQ(e.number, err::TypeMismatch);
    EXPECT_EQ(e.description, QStringLiteral("Type mismatch"));
    EXPECT_EQ(e.source, QStringLiteral("VBScript runtime error"));
    EXPECT_EQ(e.line, 2);
    EXPECT_EQ(e.text, QStringLiteral("  Half = x / 2"));
}

TEST(ScriptBadInput, DeclarationRules) {
    const std::pair<const char *, int> rows[] = {
        {"Option Explicit\nSub Main\n  y = 1\nEnd Sub", err::VariableUndefined},
        {"Option Explicit\nSub Main\n  Host.Echo z\nEnd Sub", err::VariableUndefined},
        {"Const K = 1\nSub Main\n  K = 2\nEnd Sub", err::IllegalAssignment},
        {"Sub Main\n  Dim a(2)\n  ReDim a(5)\nEnd Sub", err::ArrayFixed},
        {"Sub Main\n  Dim a(2)\n  a(3) = 1\nEnd Sub", err::SubscriptOutOfRange},
        {"Sub Main\n  Dim a\n  ReDim a(2, 2)\n  ReDim Preserve a(3, 2)\nEnd Sub", err::SubscriptOutOfRange},
        {"Sub Two(a, b) : End Sub\nSub Main\n  Two 1\nEnd Sub", err::WrongArgCount},
        {"Sub Main\n  NoSuchSub 1\nEnd Sub", err::ProcNotDefined},
        {"Sub Main\n  Dim x : x = 1\n  x.Foo\nEnd Sub", err::ObjectRequired},
        {"Sub Main\n  Dim x\n  x.Foo = 1\nEnd Sub", err::ObjectRequired},
        {"Sub Main\n  Dim o : Set o = Nothing\n  o.Foo\nEnd Sub", err::ObjectNotSet},
    };
    for (const auto &[code, number] : rows) {
        Harness h;
        EXPECT_FALSE(h.runMain(QString::fromUtf8(code))) << code;
        EXPECT_EQ(h.sc.error().number, number) << code << ": " << h.sc.error().description.toStdString();
        EXPECT_GT(h.sc.error().line, 0) << code;
    }
    Harness h;
    EXPECT_FALSE(h.runMain(QStringLiteral("Option Explicit\nSub Main\n  counter = 1\nEnd Sub")));
    EXPECT_EQ(h.sc.error().description, QStringLiteral("Variable is undefined: 'counter'"));
}

TEST(ScriptBadInput, RunawayLoopsStopAtTheStepBudget) {
    const char *loops[] = {
        "Sub Main\n  Do\n  Loop\nEnd Sub",
        "Sub Main\n  While True : Wend\nEnd Sub",
        "Sub Main\n  On Error Resume Next\n  Do\n    x = 1 / 0\n  Loop\nEnd Sub",
        "Sub Main\n  Dim i\n  For i = 1 To 2\n    i = 1\n  Next\nEnd Sub",
        "Sub Main\n  Dim x\n  For Each x In Array(1, 2)\n    Do : Loop Until False\n  Next\nEnd Sub",
    };
    for (const char *code : loops) {
        Harness h;
        h.sc.setStepLimit(100000);
        EXPECT_FALSE(h.runMain(QString::fromUtf8(code))) << code;
        EXPECT_EQ(h.sc.error().number, err::Timeout) << code;
        EXPECT_EQ(h.sc.error().description, QStringLiteral("Script timed out"));
    }
}

TEST(ScriptBadInput, TimeoutStopsAnEndlessLoop) {
    Harness h;
    h.sc.setStepLimit(-1);
    h.sc.setTimeout(100);
    EXPECT_FALSE(h.runMain(QStringLiteral("Sub Main\n  Do\n  Loop\nEnd Sub")));
    EXPECT_EQ(h.sc.error().number, err::Timeout);
    // The budget is per call: the next call gets a fresh one.
    EXPECT_TRUE(h.sc.eval(QStringLiteral("1 + 1")).has_value());
}

TEST(ScriptBadInput, DeepRecursionRunsOutOfStackSpace) {
    Harness h;
    EXPECT_FALSE(
        h.runMain(QStringLiteral("Function R(n)\n  R = R(n + 1)\nEnd Function\nSub Main\n  R 0\nEnd Sub")));
    EXPECT_EQ(h.sc.error().number, err::OutOfStack);
    // Each level catching the failure of the next still ends.
    EXPECT_TRUE(
        h.runMain(QStringLiteral("Sub S(n)\n  On Error Resume Next\n  S n + 1\nEnd Sub\nSub Main\n  S 0\n"
                                 "  Host.Echo \"done\"\nEnd Sub")))
        << h.sc.error().description.toStdString();
    EXPECT_EQ(h.out.last(), QStringLiteral("done"));
}

TEST(ScriptBadInput, HugeStringsAndArraysRunOutOfMemory) {
    const char *programs[] = {
        "Sub Main\n  Dim s : s = \"x\"\n  Do\n    s = s & s\n  Loop\nEnd Sub",
        "Sub Main\n  Dim s : s = \"x\"\n  Do\n    s = s + s\n  Loop\nEnd Sub",
        "Sub Main\n  Host.Echo Len(Space(2000000000))\nEnd Sub",
        "Sub Main\n  Host.Echo Len(String(1000000000, \"x\"))\nEnd Sub",
        "Sub Main\n  Dim s : s = Space(1000000)\n  Host.Echo Len(Replace(s, \" \", s))\nEnd Sub",
        "Sub Main\n  ReDim a(100000000)\nEnd Sub",
        "Sub Main\n  ReDim a(10000, 10000, 10000)\nEnd Sub",
    };
    for (const char *code : programs) {
        Harness h;
        // The step budget bounds them; a time limit would end them first on a busy machine.
        h.sc.setTimeout(-1);
        EXPECT_FALSE(h.runMain(QString::fromUtf8(code))) << code;
        EXPECT_EQ(h.sc.error().number, err::OutOfMemory) << code;
    }
}

TEST(ScriptBadInput, StepBudgetHoldsInsideLongBuiltInCalls) {
    // One statement each: the work inside the call counts, not only the statements around it.
    const char *calls[] = {
        "Space(20000000)",
        "String(20000000, \"x\")",
        "InStr(s, \"x\")",
        "InStrRev(s, \"x\")",
        "Replace(s, \" \", \"ab\")",
        "Split(Left(s, 2000000))",
        "Join(a, \"xy\")",
        "Filter(a, \"x\")",
        "UCase(s)",
        "Mid(s, 2)",
        "s & s",
        "re.Execute(s)",
        "re.Replace(s, \"y\")",
    };
    for (const char *call : calls) {
        Harness h;
        // Only the step budget: the time limit would hold on a busy machine even if it did not.
        h.sc.setTimeout(-1);
        ASSERT_TRUE(
            h.sc.addCode(QStringLiteral("s = Space(10000000)\na = Split(Space(1000000))\n"
                                        "Set re = New RegExp\nre.Pattern = \" \"\nre.Global = True")));
        h.sc.setStepLimit(1000);
        EXPECT_FALSE(h.sc.eval(QString::fromUtf8(call)).has_value()) << call;
        EXPECT_EQ(h.sc.error().number, err::Timeout)
            << call << ": " << h.sc.error().description.toStdString();
        // On Error Resume Next does not let the code run on past its budget.
        EXPECT_FALSE(h.runMain(QStringLiteral("Sub Main\n  On Error Resume Next\n  x = ") +
                               QString::fromUtf8(call) +
                               QStringLiteral("\n  Host.Echo \"went on\"\nEnd Sub")))
            << call;
        EXPECT_EQ(h.sc.error().number, err::Timeout) << call;
        EXPECT_TRUE(h.out.isEmpty()) << call;
    }
}

TEST(ScriptBadInput, TimeLimitHoldsInsideOneLongExpression) {
    // Seconds of work in one expression, each part well under the memory limits.
    QString expression = QStringLiteral("0");
    for (int i = 0; i < 40; ++i) expression += QStringLiteral(" + Len(Join(Split(Space(1000000)), \"xy\"))");
    Harness h;
    h.sc.setStepLimit(-1);
    h.sc.setTimeout(100);
    EXPECT_FALSE(h.sc.eval(expression).has_value());
    EXPECT_EQ(h.sc.error().number, err::Timeout) << h.sc.error().description.toStdString();
}

TEST(ScriptBadInput, TextsAndArraysOver64MegabytesAreNotMade) {
    const char *over[] = {
        "Len(Join(Split(Space(5000000), \" \"), \"xy\"))",
        "UBound(Split(Space(3000000)))",
        "Len(Space(40000000))",
        "Len(Join(Split(Space(1000000)), Space(40)))",
        "Len(Replace(Space(20000000), \" \", \"ab\"))",
        "Len(Space(20000000) & Space(20000000))",
        "re.Execute(Space(3000000)).Count",
        "Len(re.Replace(Space(20000000), \"ab\"))",
    };
    for (const char *code : over) {
        Harness h;
        ASSERT_TRUE(
            h.sc.addCode(QStringLiteral("Set re = New RegExp\nre.Pattern = \" \"\nre.Global = True")));
        h.sc.setStepLimit(-1);
        h.sc.setTimeout(-1);
        EXPECT_FALSE(h.sc.eval(QString::fromUtf8(code)).has_value()) << code;
        EXPECT_EQ(h.sc.error().number, err::OutOfMemory)
            << code << ": " << h.sc.error().description.toStdString();
    }
    // Just under the limits is fine.
    Harness h;
    h.sc.setStepLimit(-1);
    h.sc.setTimeout(-1);
    const auto len = h.sc.eval(QStringLiteral("Len(Space(30000000)) + UBound(Split(Space(1000000)))"));
    ASSERT_TRUE(len.has_value()) << h.sc.error().description.toStdString();
    EXPECT_EQ(len->toDouble(), 31000000.0);
}

TEST(ScriptBadInput, DeepNestingIsRefusedNotCrashed) {
    Harness h;
    const QString parens = QString(100000, u'(') + u'1' + QString(100000, u')');
    EXPECT_FALSE(h.sc.eval(parens).has_value());
    EXPECT_EQ(h.sc.error().number, err::TooComplex);
    QString ifs;
    for (int i = 0; i < 5000; ++i) ifs += QStringLiteral("If True Then\n");
    EXPECT_FALSE(h.sc.addCode(ifs));
    EXPECT_EQ(h.sc.error().number, err::TooComplex);
    EXPECT_FALSE(h.sc.eval(QString(100000, u'-') + u'1').has_value());
    EXPECT_EQ(h.sc.error().number, err::TooComplex);
    // A long flat expression is fine.
    QString sum = QStringLiteral("0");
    for (int i = 0; i < 3000; ++i) sum += QStringLiteral(" + 1");
    const auto v = h.sc.eval(sum);
    ASSERT_TRUE(v.has_value()) << h.sc.error().description.toStdString();
    EXPECT_EQ(v->toText(), QStringLiteral("3000"));
}

TEST(ScriptBadInput, OnlyTheListedClassesCanBeCreated) {
    Harness h;
    EXPECT_TRUE(h.sc.eval(QStringLiteral("CreateObject(\"VBScript.RegExp\").Test(\"\")")).has_value());
    for (const char *name :
         {"WScript.Shell", "Scripting.FileSystemObject", "MSXML2.XMLHTTP", "ADODB.Stream"}) {
        EXPECT_FALSE(h.sc.eval(QStringLiteral("CreateObject(\"%1\")").arg(QLatin1String(name))).has_value());
        EXPECT_EQ(h.sc.error().number, err::CannotCreateObject) << name;
    }
}

TEST(ScriptBadInput, LanguageIsOnlyVBScript) {
    ScriptControl sc;
    EXPECT_TRUE(sc.setLanguage(QStringLiteral("vbscript")));
    EXPECT_FALSE(sc.setLanguage(QStringLiteral("JScript")));
    EXPECT_EQ(sc.language(), QStringLiteral("VBScript"));
}
