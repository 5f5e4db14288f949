// Statement sequences and the lines they print through Host.Echo.
#include "platform/script/tests/script_harness.h"

#include <gtest/gtest.h>

using script::testing::Harness;

namespace {

struct Program {
    const char *name;
    const char *code;     // defines Sub Main
    const char *expected; // Echo lines joined by "|"
};

void checkPrograms(std::initializer_list<Program> programs) {
    for (const Program &p : programs) {
        Harness h;
        const bool ok = h.runMain(QString::fromUtf8(p.code));
        EXPECT_TRUE(ok) << p.name << ": " << h.sc.error().description.toStdString() << " at line "
                        << h.sc.error().line;
        EXPECT_EQ(h.out.join(u'|').toStdString(), p.expected) << p.name;
    }
}

} // namespace

TEST(ScriptStatements, ProceduresAndArguments) {
    checkPrograms({
        {"byref by default, byval, parentheses pass by value",
         "Sub AddOne(x) : x = x + 1 : End Sub\n"
         "Sub AddOneV(ByVal x) : x = x + 1 : End Sub\n"
         "Sub Main\n"
         "  Dim a : a = 1\n"
         "  AddOne a : Host.Echo a\n"
         "  AddOneV a : Host.Echo a\n"
         "  AddOne (a) : Host.Echo a\n"
         "  Call AddOne(a) : Host.Echo a\n"
         "  AddOne a + 0 : Host.Echo a\n"
         "End Sub",
         "2|2|2|3|3"},
        {"functions, recursion, result by name",
         "Function Fact(n)\n"
         "  If n <= 1 Then Fact = 1 Else Fact = n * Fact(n - 1)\n"
         "End Function\n"
         "Function Twice(s) : Twice = s & s : End Function\n"
         "Sub Main : Host.Echo Fact(10), Twice(\"ab\"), Fact(1) + Fact(3) : End Sub",
         "3628800 abab 7"},
        {"exit sub and exit function",
         "Function F(x)\n  F = \"small\"\n  If x < 10 Then Exit Function\n  F = \"big\"\nEnd Function\n"
         "Sub S\n  Host.Echo \"in\"\n  Exit Sub\n  Host.Echo \"never\"\nEnd Sub\n"
         "Sub Main : Host.Echo F(1), F(20) : S : End Sub",
         "small big|in"},
        {"array arguments by reference and function returning an array",
         "Sub Fill(a) : a(0) = \"x\" : End Sub\n"
         "Function Pair() : Pair = Array(1, 2) : End Function\n"
         "Sub Main\n  Dim v(1)\n  Fill v\n  Host.Echo v(0), Pair()(1), UBound(Pair)\nEnd Sub",
         "x 2 1"},
        {"implicit locals, globals seen from procedures",
         "g = 5\n"
         "Sub Bump : g = g + 1 : t = 100 : End Sub\n"
         "Sub Main\n  Bump : Bump\n  Host.Echo g, IsEmpty(t)\nEnd Sub",
         "7 True"},
        {"a statement call with a parenthesised first argument",
         "Sub Show(a, b) : Host.Echo a, b : End Sub\n"
         "Sub Main : Show (1) + 2, 3 : End Sub",
         "3 3"},
        {"procedures called without arguments and missing arguments read as Empty",
         "Function Now2 : Now2 = \"n\" : End Function\n"
         "Sub Show(a, b, c) : Host.Echo a, IsEmpty(b), c : End Sub\n"
         "Sub Main : Host.Echo Now2 & Now2() : Show 1, , 3 : End Sub",
         "nn|1 True 3"},
    });
}

TEST(ScriptStatements, ConditionsAndSelect) {
    checkPrograms({
        {"block and single-line if",
         "Sub Main\n"
         "  Dim x : x = 5\n"
         "  If x > 3 Then\n    Host.Echo \"a\"\n  ElseIf x > 1 Then\n    Host.Echo \"b\"\n  Else\n    "
         "Host.Echo \"c\"\n  End If\n"
         "  If x = 1 Then Host.Echo \"one\" Else Host.Echo \"not one\" : Host.Echo \"still else\"\n"
         "  If x = 5 Then Host.Echo \"five\" : Host.Echo \"then too\"\n"
         "  If Null Then Host.Echo \"null is true\" Else Host.Echo \"null is false\"\n"
         "  If x Then Host.Echo \"nonzero\"\n"
         "End Sub",
         "a|not one|still else|five|then too|null is false|nonzero"},
        {"select case with lists, ranges, Is and Else",
         "Function Kind(v)\n"
         "  Select Case v\n"
         "    Case 1, 2, 3 : Kind = \"low\"\n"
         "    Case 4 To 6\n      Kind = \"mid\"\n"
         "    Case \"x\" : Kind = \"text\"\n"
         "    Case Is >= 100 : Kind = \"huge\"\n"
         "    Case Else : Kind = \"other\"\n"
         "  End Select\n"
         "End Function\n"
         "Sub Main : Host.Echo Kind(2), Kind(5), Kind(500), Kind(\"x\"), Kind(50), Kind(Null) : End Sub",
         "low mid huge text other other"},
        {"a text is greater than every number",
         "Sub Main\n  Select Case \"abc\"\n    Case Is > 1000 : Host.Echo \"greater\"\n  End Select\nEnd Sub",
         "greater"},
        {"nested if inside select inside loop",
         "Sub Main\n  Dim i, s\n  For i = 1 To 6\n    Select Case i Mod 3\n      Case 0\n        If i > 3 "
         "Then s = s & \"Z\" Else s = s & \"z\"\n"
         "      Case Else\n        s = s & i\n    End Select\n  Next\n  Host.Echo s\nEnd Sub",
         "12z45Z"},
    });
}

TEST(ScriptStatements, Loops) {
    checkPrograms({
        {"for with step, negative step, exit for, counter after the loop",
         "Sub Main\n  Dim i, s\n  For i = 1 To 10 Step 3 : s = s & i & \",\" : Next\n  Host.Echo s, i\n"
         "  s = \"\"\n  For i = 5 To 1 Step -2 : s = s & i : Next\n  Host.Echo s\n"
         "  For i = 1 To 100\n    If i = 4 Then Exit For\n  Next\n  Host.Echo i\n"
         "  For i = 3 To 1 : Host.Echo \"never\" : Next\n"
         "  For i = 0 To 1 Step 0.5 : s = s & \"+\" : Next\n  Host.Echo s\nEnd Sub",
         "1,4,7,10, 13|531|4|531+++"},
        {"do loops in all forms, while wend, exit do",
         "Sub Main\n  Dim n\n"
         "  n = 0 : Do While n < 3 : n = n + 1 : Loop : Host.Echo n\n"
         "  n = 0 : Do Until n = 4 : n = n + 1 : Loop : Host.Echo n\n"
         "  n = 10 : Do : n = n + 1 : Loop While n < 5 : Host.Echo n\n"
         "  n = 0 : Do : n = n + 1 : Loop Until n >= 2 : Host.Echo n\n"
         "  n = 0 : While n < 7 : n = n + 1 : Wend : Host.Echo n\n"
         "  n = 0\n  Do\n    n = n + 1\n    If n = 9 Then Exit Do\n  Loop\n  Host.Echo n\nEnd Sub",
         "3|4|11|2|7|9"},
        {"exit for inside do leaves only the for",
         "Sub Main\n  Dim i, n\n  Do\n    n = n + 1\n    For i = 1 To 10\n      If i = 2 Then Exit For\n    "
         "Next\n"
         "    If n = 3 Then Exit Do\n  Loop\n  Host.Echo n, i\nEnd Sub",
         "3 2"},
        {"for each over an array sees a copy",
         "Sub Main\n  Dim a, x, s\n  a = Array(1, 2, 3)\n  For Each x In a\n    a(2) = 99\n    s = s & x\n  "
         "Next\n  Host.Echo s, a(2)\nEnd Sub",
         "123 99"},
    });
}

TEST(ScriptStatements, ArraysAndDeclarations) {
    checkPrograms({
        {"multi-dimensional arrays, ReDim Preserve, Erase",
         "Sub Main\n"
         "  Dim m(2, 3), i, j\n"
         "  For i = 0 To 2 : For j = 0 To 3 : m(i, j) = i * 10 + j : Next : Next\n"
         "  Host.Echo m(2, 3), UBound(m, 1), UBound(m, 2)\n"
         "  Dim d()\n  ReDim Preserve d(2)\n  d(2) = \"keep\"\n  ReDim Preserve d(5)\n  Host.Echo d(2), "
         "UBound(d)\n"
         "  ReDim d(1)\n  Host.Echo IsEmpty(d(0)), UBound(d)\n"
         "  Erase m\n  Host.Echo IsEmpty(m(2, 3))\n"
         "  ReDim g(1, 1)\n  g(1, 1) = 4\n  ReDim Preserve g(1, 4)\n  Host.Echo g(1, 1), UBound(g, 2)\n"
         "End Sub",
         "23 2 3|keep 5|True 1|True|4 4"},
        {"arrays are values: assignment copies",
         "Sub Main\n  Dim a, b\n  a = Array(1, 2)\n  b = a\n  b(0) = 9\n  Host.Echo a(0), b(0)\nEnd Sub",
         "1 9"},
        {"constants and option explicit with declared names",
         "Option Explicit\nConst Greeting = \"hi\", Answer = 42\nDim count\n"
         "Sub Main\n  Dim i\n  For i = 1 To 3 : count = count + 1 : Next\n  Host.Echo Greeting, Answer, "
         "count\nEnd Sub",
         "hi 42 3"},
        {"with blocks on objects",
         "Sub Main\n  Dim re\n  Set re = New RegExp\n  With re\n    .Pattern = \"b+\"\n    .Global = True\n"
         "    Host.Echo .Replace(\"abbcb\", \"-\"), .Test(\"xyz\")\n  End With\nEnd Sub",
         "a-c- False"},
        {"line continuation, comments and Rem",
         "Sub Main ' the entry\n  Dim s\n  s = \"a\" & _\n      \"b\" & _\n      \"c\"\n  Rem a remark\n  "
         "Host.Echo s ' trailing\n"
         "  REM shouted : Host.Echo \"hidden\"\nEnd Sub",
         "abc"},
        {"string building and numbers in text",
         "Sub Main\n  Dim s, i\n  For i = 1 To 5 : s = s & i * 2 & \" \" : Next\n  Host.Echo Trim(s), "
         "Len(s)\n"
         "  Host.Echo 1.5 & \"\", 1E+20 & \"\", -0.25 & \"\"\nEnd Sub",
         "2 4 6 8 10 11|1.5 1E+20 -0.25"},
        {"appending reads the text before the right side runs",
         "Dim s\nFunction F() : s = \"changed\" : F = \"!\" : End Function\n"
         "Sub Main\n  s = \"old\"\n  s = s & F()\n  Host.Echo s\n  s = s & Null & 1\n  Host.Echo s\n"
         "  Dim t : t = 5\n  t = t & \"x\"\n  Host.Echo t, TypeName(t)\nEnd Sub",
         "old!|old!1|5x String"},
        {"set and nothing",
         "Sub Main\n  Dim a, b\n  Set a = New RegExp\n  Set b = a\n  Host.Echo a Is b, b Is Nothing\n"
         "  Set b = Nothing\n  Host.Echo b Is Nothing, TypeName(b), IsObject(b)\nEnd Sub",
         "True False|True Nothing True"},
    });
}

TEST(ScriptStatements, ErrorHandling) {
    checkPrograms({
        {"resume next records the error and goes on",
         "Sub Main\n  On Error Resume Next\n  Dim x\n  x = 1 / 0\n  Host.Echo Err.Number, Err.Description\n"
         "  Err.Clear\n  Host.Echo Err.Number, Err = 0\n"
         "  x = CInt(\"a\")\n  Host.Echo Err.Number\n  On Error GoTo 0\n  Host.Echo Err.Number\nEnd Sub",
         "11 Division by zero|0 True|13|0"},
        {"raise with number, source and description",
         "Sub Main\n  On Error Resume Next\n  Err.Raise vbObjectError + 7, \"mine\", \"custom failure\"\n"
         "  Host.Echo Err.Number - vbObjectError, Err.Source, Err.Description\n"
         "  Err.Raise 5\n  Host.Echo Err.Number, Err.Description\nEnd Sub",
         "7 mine custom failure|5 Invalid procedure call or argument"},
        {"an error in a called procedure ends it and resumes in the caller",
         "Sub Inner\n  Host.Echo \"inner start\"\n  Err.Raise 9\n  Host.Echo \"inner never\"\nEnd Sub\n"
         "Sub Main\n  On Error Resume Next\n  Inner\n  Host.Echo \"after\", Err.Number\nEnd Sub",
         "inner start|after 9"},
        {"resume next inside a procedure stays in that procedure",
         "Function Safe(x)\n  On Error Resume Next\n  Safe = 1 / x\n  If Err.Number <> 0 Then Safe = -1\nEnd "
         "Function\n"
         "Sub Main : Host.Echo Safe(4), Safe(0) : End Sub",
         "0.25 -1"},
        {"errors inside nested blocks skip only their statement",
         "Sub Main\n  On Error Resume Next\n  Dim i, n\n  For i = 1 To 3\n    n = n + 10 / (i - 2)\n  Next\n "
         " Host.Echo n, Err.Number\nEnd Sub",
         "0 11"},
    });
}

TEST(ScriptStatements, ModuleCodeRunsWhenAdded) {
    Harness h;
    ASSERT_TRUE(h.sc.addCode(QStringLiteral("Dim counter\ncounter = 1\nHost.Echo \"loaded\"")));
    ASSERT_TRUE(h.sc.addCode(QStringLiteral("Sub Add(n) : counter = counter + n : End Sub")));
    ASSERT_TRUE(h.sc.executeStatement(QStringLiteral("Add 41")));
    const auto v = h.sc.eval(QStringLiteral("counter"));
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->toText(), QStringLiteral("42"));
    const auto r = h.sc.run(QStringLiteral("add"), {script::Value::fromInt(8)});
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->isEmpty());
    EXPECT_EQ(h.sc.eval(QStringLiteral("Counter"))->toText(), QStringLiteral("50"));
    EXPECT_EQ(h.out, QStringList{QStringLiteral("loaded")});
}

TEST(ScriptStatements, RunPassesArgumentsAndReturnsTheResult) {
    Harness h;
    ASSERT_TRUE(h.sc.addCode(QStringLiteral("Function Join3(a, b, c) : Join3 = a & b & c : End Function")));
    const auto r = h.sc.run(QStringLiteral("Join3"), {script::Value(QStringLiteral("x")),
                                                      script::Value::fromInt(1), script::Value::null()});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->toText(), QStringLiteral("x1"));
    EXPECT_FALSE(h.sc.run(QStringLiteral("Join3"), {script::Value()}).has_value());
    EXPECT_EQ(h.sc.error().number, 450);
    EXPECT_FALSE(h.sc.run(QStringLiteral("OnLoad")).has_value());
    EXPECT_EQ(h.sc.error().number, 35);
}
