// Expressions and the value and type they give, from the language's documented rules.
#include "platform/script/tests/script_harness.h"

#include <gtest/gtest.h>

using script::testing::describe;
using script::testing::Harness;

namespace {

struct Row {
    const char *expr;
    const char *expected; // "TypeName text"
};

void checkTable(const char *group, std::initializer_list<Row> rows) {
    Harness h;
    for (const Row &r : rows) {
        const auto v = h.sc.eval(QString::fromUtf8(r.expr));
        ASSERT_TRUE(v.has_value()) << group << ": " << r.expr
                                   << " failed: " << h.sc.error().description.toStdString();
        EXPECT_EQ(describe(*v).toStdString(), r.expected) << group << ": " << r.expr;
    }
}

} // namespace

TEST(ScriptExpressions, ArithmeticWidensTypes) {
    checkTable("arithmetic", {
                                 {"1 + 2", "Integer 3"},
                                 {"32767 + 1", "Long 32768"},
                                 {"2147483647 + 1", "Double 2147483648"},
                                 {"-32768 - 1", "Long -32769"},
                                 {"200 * 200", "Long 40000"},
                                 {"1 + 2 * 3", "Integer 7"},
                                 {"10 - 2 - 3", "Integer 5"},
                                 {"1 / 2", "Double 0.5"},
                                 {"4 / 2", "Double 2"},
                                 {"7 \\ 2", "Integer 3"},
                                 {"-7 \\ 2", "Integer -3"},
                                 {"-7 Mod 3", "Integer -1"},
                                 {"7.5 \\ 2", "Long 4"},
                                 {"6.5 Mod 4", "Long 2"},
                                 {"2 ^ 10", "Double 1024"},
                                 {"-2 ^ 2", "Double -4"},
                                 {"2 ^ -1", "Double 0.5"},
                                 {"2 ^ 3 ^ 2", "Double 64"},
                                 {"1.5 + 1", "Double 2.5"},
                                 {"True + True", "Integer -2"},
                                 {"CByte(200) + CByte(55)", "Byte 255"},
                                 {"CByte(200) + CByte(56)", "Integer 256"},
                                 {"CSng(1.5) + 1", "Single 2.5"},
                                 {"CSng(1.5) + 100000", "Double 100001.5"},
                                 {"-(-32768)", "Long 32768"},
                                 {"#1/1/2023# + 1", "Date 1/2/2023"},
                                 {"#1/2/2023# - #1/1/2023#", "Double 1"},
                             });
}

TEST(ScriptExpressions, StringsEmptyAndNullInOperators) {
    checkTable("operands", {
                               {"\"1\" + \"2\"", "String 12"},
                               {"\"1\" + 2", "Double 3"},
                               {"\"3\" * \"4\"", "Double 12"},
                               {"1 & 2", "String 12"},
                               {"\"a\" & 1.5", "String a1.5"},
                               {"\"a\" & Null", "String a"},
                               {"Null & Null", "Null "},
                               {"Null + 1", "Null "},
                               {"Null * 0", "Null "},
                               {"Empty + 1", "Integer 1"},
                               {"Empty + Empty", "Integer 0"},
                               {"Empty + \"x\"", "String x"},
                               {"Empty & \"x\"", "String x"},
                               {"Empty * 5", "Integer 0"},
                               {"-Empty", "Integer 0"},
                               {"-\"2\"", "Double -2"},
                           });
}

TEST(ScriptExpressions, LogicalOperatorsAndNull) {
    checkTable("logic", {
                            {"Not 0", "Integer -1"},
                            {"Not True", "Boolean False"},
                            {"Not Null", "Null "},
                            {"5 And 3", "Integer 1"},
                            {"5 Or 3", "Integer 7"},
                            {"5 Xor 3", "Integer 6"},
                            {"True And Null", "Null "},
                            {"False And Null", "Boolean False"},
                            {"True Or Null", "Boolean True"},
                            {"False Or Null", "Null "},
                            {"Null Xor True", "Null "},
                            {"Null Imp True", "Boolean True"},
                            {"False Imp Null", "Boolean True"},
                            {"True Imp Null", "Null "},
                            {"True Eqv False", "Boolean False"},
                            {"False Imp False", "Boolean True"},
                            {"70000 And 1", "Long 0"},
                            {"Not 1 = 2", "Boolean True"},
                            {"1 = 1 And 2 = 2", "Boolean True"},
                            {"1 Or 2 And 0", "Integer 1"},
                            {"True Xor True Or True", "Boolean False"},
                        });
}

TEST(ScriptExpressions, ComparisonRules) {
    checkTable("compare", {
                              {"1 < 2", "Boolean True"},
                              {"2.5 >= 2.5", "Boolean True"},
                              {"\"abc\" < \"abd\"", "Boolean True"},
                              {"\"B\" < \"a\"", "Boolean True"},
                              {"\"a\" = \"A\"", "Boolean False"},
                              {"5 < \"1\"", "Boolean True"}, // a number sorts before any text
                              {"10 = \"10\"", "Boolean False"},
                              {"Null = Null", "Null "},
                              {"1 <> Null", "Null "},
                              {"Empty = 0", "Boolean True"},
                              {"Empty = \"\"", "Boolean True"},
                              {"Empty < 1", "Boolean True"},
                              {"True = -1", "Boolean True"},
                              {"Nothing Is Nothing", "Boolean True"},
                              {"(1 = 1) = True", "Boolean True"},
                              {"#1/1/2023# < #1/2/2023#", "Boolean True"},
                              {"1 = 1 = True", "Boolean True"},
                          });
}

TEST(ScriptExpressions, ConversionsRoundHalvesToEven) {
    checkTable("conversions", {
                                  {"CInt(2.5)", "Integer 2"},
                                  {"CInt(3.5)", "Integer 4"},
                                  {"CInt(-2.5)", "Integer -2"},
                                  {"CInt(\"&H10\")", "Integer 16"},
                                  {"CLng(1.5)", "Long 2"},
                                  {"CLng(\"  12 \")", "Long 12"},
                                  {"CLng(-0.5)", "Long 0"},
                                  {"Round(2.5)", "Double 2"},
                                  {"Round(3.5)", "Double 4"},
                                  {"Round(-2.5)", "Double -2"},
                                  {"Round(1.2345, 2)", "Double 1.23"},
                                  {"Round(0.125, 2)", "Double 0.12"},
                                  {"Round(5)", "Integer 5"},
                                  {"Int(-2.5)", "Double -3"},
                                  {"Fix(-2.5)", "Double -2"},
                                  {"Int(3)", "Integer 3"},
                                  {"Int(\"3.7\")", "Double 3"},
                                  {"Abs(-5)", "Integer 5"},
                                  {"Abs(-32768)", "Long 32768"},
                                  {"Sgn(-3.2)", "Integer -1"},
                                  {"CStr(1E+20)", "String 1E+20"},
                                  {"CStr(123456789012345)", "String 123456789012345"},
                                  {"CStr(1234567890123456)", "String 1.23456789012346E+15"},
                                  {"CStr(0.0001)", "String 0.0001"},
                                  {"CStr(0.00001)", "String 1E-05"},
                                  {"1 / 3", "Double 0.333333333333333"},
                                  {"CStr(-0.5)", "String -0.5"},
                                  {"CStr(True)", "String True"},
                                  {"CBool(\"true\")", "Boolean True"},
                                  {"CBool(0)", "Boolean False"},
                                  {"CBool(\"0\")", "Boolean False"},
                                  {"CBool(-1.5)", "Boolean True"},
                                  {"CByte(255)", "Byte 255"},
                                  {"CSng(1.5)", "Single 1.5"},
                                  {"CDbl(\"1e3\")", "Double 1000"},
                                  {"CDbl(\" -2.5 \")", "Double -2.5"},
                                  {"&HFFFF", "Integer -1"},
                                  {"&H10000", "Long 65536"},
                                  {"&HFFFFFFFF", "Long -1"},
                                  {"&O17", "Integer 15"},
                                  {"1E3", "Double 1000"},
                                  {".5 + 1", "Double 1.5"},
                              });
}

TEST(ScriptExpressions, DatesAndTimes) {
    checkTable("dates", {
                            {"CDate(\"2023-07-16 12:00\")", "Date 7/16/2023 12:00:00 PM"},
                            {"#7/16/2023#", "Date 7/16/2023"},
                            {"CDbl(#7/16/2023 12:00:00 PM#)", "Double 45123.5"},
                            {"CDate(45123.5)", "Date 7/16/2023 12:00:00 PM"},
                            {"CDate(\"16.07.2023\")", "Date 7/16/2023"},
                            {"CDate(\"16 Jul 2023\")", "Date 7/16/2023"},
                            {"TimeValue(\"13:05:09\")", "Date 1:05:09 PM"},
                            {"DateSerial(2023, 13, 1)", "Date 1/1/2024"},
                            {"DateSerial(2023, 3, 0)", "Date 2/28/2023"},
                            {"DateSerial(99, 1, 1)", "Date 1/1/1999"},
                            {"TimeSerial(25, 0, 0)", "Date 12/31/1899 1:00:00 AM"},
                            {"TimeSerial(0, -1, 0)", "Date 12/29/1899 11:59:00 PM"},
                            {"DateAdd(\"m\", 1, #1/31/2023#)", "Date 2/28/2023"},
                            {"DateAdd(\"yyyy\", 1, #2/29/2024#)", "Date 2/28/2025"},
                            {"DateAdd(\"d\", -1, #3/1/2024#)", "Date 2/29/2024"},
                            {"DateAdd(\"h\", 36, #1/1/2023#)", "Date 1/2/2023 12:00:00 PM"},
                            {"DateAdd(\"n\", 90, #1/1/2023 11:00:00 PM#)", "Date 1/2/2023 12:30:00 AM"},
                            {"DateAdd(\"ww\", 2, #1/1/2023#)", "Date 1/15/2023"},
                            {"DateDiff(\"d\", #1/1/2023#, #3/1/2023#)", "Long 59"},
                            {"DateDiff(\"m\", #1/31/2023#, #2/1/2023#)", "Long 1"},
                            {"DateDiff(\"yyyy\", #12/31/2022#, #1/1/2023#)", "Long 1"},
                            {"DateDiff(\"h\", #1/1/2023 11:59:00 PM#, #1/2/2023#)", "Long 1"},
                            {"DateDiff(\"s\", #1/1/2023#, #1/1/2023 12:01:00 AM#)", "Long 60"},
                            {"DateDiff(\"d\", #3/1/2023#, #1/1/2023#)", "Long -59"},
                            {"DateDiff(\"ww\", #7/15/2023#, #7/16/2023#)", "Long 1"},
                            {"DateDiff(\"w\", #7/15/2023#, #7/16/2023#)", "Long 0"},
                            {"Year(#7/16/2023#)", "Integer 2023"},
                            {"Month(\"2023-07-16\")", "Integer 7"},
                            {"Day(#7/16/2023#)", "Integer 16"},
                            {"Hour(#1:02:03 PM#)", "Integer 13"},
                            {"Minute(#1:02:03 PM#)", "Integer 2"},
                            {"Second(#1:02:03 PM#)", "Integer 3"},
                            {"Weekday(#7/16/2023#)", "Integer 1"},
                            {"Weekday(#7/16/2023#, vbMonday)", "Integer 7"},
                            {"WeekdayName(2)", "String Monday"},
                            {"MonthName(7, True)", "String Jul"},
                            {"IsDate(\"2023-07-16\")", "Boolean True"},
                            {"IsDate(\"hello\")", "Boolean False"},
                            {"IsDate(\"2/30/2023\")", "Boolean False"},
                            {"TypeName(Now)", "String Date"},
                            {"Now >= Date", "Boolean True"},
                        });
}

TEST(ScriptExpressions, StringFunctions) {
    checkTable("strings", {
                              {"Len(\"hello\")", "Long 5"},
                              {"Len(123)", "Long 3"},
                              {"Len(Null)", "Null "},
                              {"Left(\"hello\", 10)", "String hello"},
                              {"Mid(\"hello\", 2)", "String ello"},
                              {"Mid(\"hello\", 2, 3)", "String ell"},
                              {"Mid(\"hello\", 9)", "String "},
                              {"Right(\"hello\", 3)", "String llo"},
                              {"InStr(\"hello\", \"l\")", "Long 3"},
                              {"InStr(4, \"hello\", \"l\")", "Long 4"},
                              {"InStr(1, \"HELLO\", \"l\", 1)", "Long 3"},
                              {"InStr(\"HELLO\", \"l\")", "Long 0"},
                              {"InStr(\"abc\", \"\")", "Long 1"},
                              {"InStr(\"\", \"a\")", "Long 0"},
                              {"InStr(Null, \"a\")", "Null "},
                              {"InStrRev(\"hello\", \"l\")", "Long 4"},
                              {"InStrRev(\"hello\", \"l\", 3)", "Long 3"},
                              {"Replace(\"aXbXc\", \"x\", \"-\", 1, -1, 1)", "String a-b-c"},
                              {"Replace(\"aXbXc\", \"x\", \"-\")", "String aXbXc"},
                              {"Replace(\"abcabc\", \"b\", \"\", 3)", "String cac"},
                              {"Replace(\"aaa\", \"a\", \"b\", 1, 2)", "String bba"},
                              {"Join(Split(\"a,b,,c\", \",\"), \"|\")", "String a|b||c"},
                              {"UBound(Split(\"\", \",\"))", "Long -1"},
                              {"UBound(Split(\"a b c\"))", "Long 2"},
                              {"Split(\"a,b,c\", \",\", 2)(1)", "String b,c"},
                              {"Join(Array(1, 2, 3))", "String 1 2 3"},
                              {"UCase(\"abc\")", "String ABC"},
                              {"LCase(\"ÄB\")", "String äb"},
                              {"Trim(\"  a b  \")", "String a b"},
                              {"Len(Trim(vbTab & \"a\"))", "Long 2"},
                              {"LTrim(\"  a \")", "String a "},
                              {"RTrim(\" a  \")", "String  a"},
                              {"Space(3) & \"x\"", "String    x"},
                              {"String(3, \"ab\")", "String aaa"},
                              {"String(2, 65)", "String AA"},
                              {"StrComp(\"a\", \"B\")", "Integer 1"},
                              {"StrComp(\"a\", \"B\", 1)", "Integer -1"},
                              {"StrComp(\"a\", \"A\", vbTextCompare)", "Integer 0"},
                              {"StrReverse(\"abc\")", "String cba"},
                              {"Chr(65)", "String A"},
                              {"Asc(\"A\")", "Integer 65"},
                              {"AscW(ChrW(8364))", "Integer 8364"},
                              {"Asc(ChrW(8364))", "Integer 128"},
                              {"Chr(128) = ChrW(8364)", "Boolean True"},
                              {"Hex(255)", "String FF"},
                              {"Hex(-1)", "String FFFF"},
                              {"Hex(-32769)", "String FFFF7FFF"},
                              {"Hex(65536)", "String 10000"},
                              {"Oct(8)", "String 10"},
                              {"FormatNumber(1234.567)", "String 1,234.57"},
                              {"FormatNumber(1234567, 0)", "String 1,234,567"},
                              {"FormatNumber(0.5, 2, 0)", "String .50"},
                              {"FormatNumber(-3, 1, -1, -1)", "String (3.0)"},
                              {"FormatNumber(1234.5, 1, -1, 0, 0)", "String 1234.5"},
                              {"vbCrLf = Chr(13) & Chr(10)", "Boolean True"},
                          });
}

TEST(ScriptExpressions, InspectionAndArrays) {
    checkTable("inspection",
               {
                   {"IsNumeric(\"12.5\")", "Boolean True"},
                   {"IsNumeric(\" -1e3 \")", "Boolean True"},
                   {"IsNumeric(\"abc\")", "Boolean False"},
                   {"IsNumeric(\"\")", "Boolean False"},
                   {"IsNumeric(Empty)", "Boolean True"},
                   {"IsNumeric(\"&HFF\")", "Boolean True"},
                   {"IsNumeric(Null)", "Boolean False"},
                   {"IsNumeric(True)", "Boolean True"},
                   {"IsEmpty(Empty)", "Boolean True"},
                   {"IsEmpty(\"\")", "Boolean False"},
                   {"IsNull(Null)", "Boolean True"},
                   {"IsArray(Array(1))", "Boolean True"},
                   {"IsObject(Nothing)", "Boolean True"},
                   {"IsObject(1)", "Boolean False"},
                   {"TypeName(Empty)", "String Empty"},
                   {"TypeName(Null)", "String Null"},
                   {"TypeName(Nothing)", "String Nothing"},
                   {"TypeName(Array())", "String Variant()"},
                   {"TypeName(1.5)", "String Double"},
                   {"TypeName(\"\")", "String String"},
                   {"TypeName(New RegExp)", "String IRegExp2"},
                   {"VarType(1)", "Integer 2"},
                   {"VarType(100000)", "Integer 3"},
                   {"VarType(\"x\")", "Integer 8"},
                   {"VarType(Array(1))", "Integer 8204"},
                   {"VarType(Null)", "Integer 1"},
                   {"VarType(True)", "Integer 11"},
                   {"UBound(Array(1, 2, 3))", "Long 2"},
                   {"UBound(Array())", "Long -1"},
                   {"LBound(Array(1))", "Long 0"},
                   {"Array(1, \"a\")(1)", "String a"},
                   {"Join(Filter(Array(\"ab\", \"cd\", \"ba\"), \"a\"), \",\")", "String ab,ba"},
                   {"Join(Filter(Array(\"ab\", \"cd\"), \"a\", False), \",\")", "String cd"},
                   {"Join(Filter(Array(\"Ab\", \"cd\"), \"a\", True, 1), \",\")", "String Ab"},
                   {"Sqr(16)", "Double 4"},
                   {"Exp(0)", "Double 1"},
                   {"Log(Exp(2))", "Double 2"},
                   {"Rnd >= 0 And Rnd < 1", "Boolean True"},
                   {"ScriptEngine", "String VBScript"},
               });
}

TEST(ScriptExpressions, FailingExpressionsGiveTheirErrorNumbers) {
    const std::pair<const char *, int> rows[] = {
        {"1 / 0", 11},
        {"0 / 0", 6},
        {"5 \\ 0", 11},
        {"5 Mod 0", 11},
        {"CInt(40000)", 6},
        {"CLng(3000000000)", 6},
        {"CByte(-1)", 6},
        {"CInt(\"abc\")", 13},
        {"\"a\" * 2", 13},
        {"CDbl(\"\")", 13},
        {"CDate(\"not a date\")", 13},
        {"Mid(\"a\", 0)", 5},
        {"Left(\"a\", -1)", 5},
        {"Chr(256)", 5},
        {"Asc(\"\")", 5},
        {"Sqr(-1)", 5},
        {"Log(0)", 5},
        {"Array(1)(5)", 9},
        {"UBound(Array(1), 2)", 9},
        {"UBound(1)", 13},
        {"CStr(Null)", 94},
        {"CInt(Null)", 94},
        {"Nothing.x", 91},
        {"(1).x", 424},
        {"CreateObject(\"Scripting.FileSystemObject\")", 429},
        {"New Foo", 429},
        {"UndefinedFunction(1)", 35},
        {"Len()", 450},
        {"Len(1, 2)", 450},
        {"1 Is 2", 424},
        {"DateAdd(\"x\", 1, Now)", 5},
        {"2147483647 \\ 1 + CLng(2147483647) * 0 + CLng(\"2147483648\")", 6},
    };
    Harness h;
    for (const auto &[expr, number] : rows) {
        EXPECT_FALSE(h.sc.eval(QString::fromUtf8(expr)).has_value()) << expr;
        EXPECT_EQ(h.sc.error().number, number) << expr << ": " << h.sc.error().description.toStdString();
    }
}

TEST(ScriptExpressions, SyntaxErrorsInExpressions) {
    const std::pair<const char *, int> rows[] = {
        {"1 +", 1023}, {"(1", 1006}, {"1 2", 1025}, {"\"abc", 1033}, {"1 $ 2", 1032}, {"#99/99/2023#", 1002},
    };
    Harness h;
    for (const auto &[expr, number] : rows) {
        EXPECT_FALSE(h.sc.eval(QString::fromUtf8(expr)).has_value()) << expr;
        EXPECT_EQ(h.sc.error().number, number) << expr;
        EXPECT_EQ(h.sc.error().source.toStdString(), "VBScript compilation error") << expr;
    }
}
