// Arrays, the host's message box, CreateObject, Err and the named constants.
#include "platform/script/builtins.h"

#include "platform/script/engine.h"
#include "platform/script/err_object.h"
#include "platform/script/script_error.h"

namespace script {

namespace {

Value fnArray(Engine &, Args &a) {
    std::vector<Value> items;
    items.reserve(a.size());
    for (const Value &v : a) items.push_back(v.isMissing() ? Value() : v);
    return Value::fromArray(Array::fromList(std::move(items)));
}

const Array &arrayArg(const Args &a) {
    if (!a[0].isArray()) throwError(err::TypeMismatch);
    return *a[0].array();
}

std::size_t dimensionArg(const Args &a, const Array &arr) {
    const int d = given(a, 1) ? a[1].toLong() : 1;
    if (d < 1 || static_cast<std::size_t>(d) > arr.upper.size()) throwError(err::SubscriptOutOfRange);
    return static_cast<std::size_t>(d - 1);
}

Value fnUBound(Engine &, Args &a) {
    const Array &arr = arrayArg(a);
    return Value::fromLong(arr.upper[dimensionArg(a, arr)]);
}

Value fnLBound(Engine &, Args &a) {
    dimensionArg(a, arrayArg(a));
    return Value::fromLong(0);
}

Value fnFilter(Engine &e, Args &a) {
    const Array &arr = arrayArg(a);
    if (arr.upper.size() != 1) throwError(err::TypeMismatch);
    const QString match = textArg(a, 1);
    const bool include = given(a, 2) ? a[2].toBool() : true;
    const Qt::CaseSensitivity cs = compareModeArg(a, 3) == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive;
    std::vector<Value> out;
    for (const Value &v : arr.data) {
        const QString s = v.toText();
        if (s.contains(match, cs) == include) out.emplace_back(s);
        e.work(s.size() + 16);
    }
    return Value::fromArray(Array::fromList(std::move(out)));
}

Value fnMsgBox(Engine &e, Args &a) {
    const QString prompt = a[0].toText();
    const int buttons = given(a, 1) ? a[1].toLong() : 0;
    const QString title = given(a, 2) ? a[2].toText() : QStringLiteral("VBScript");
    return Value::fromInt(e.messageBox(prompt, buttons, title));
}

Value fnCreateObject(Engine &e, Args &a) {
    return Value(e.createObject(textArg(a, 0)));
}
Value fnErr(Engine &e, Args &) {
    return Value(std::static_pointer_cast<HostObject>(e.errObject()));
}
Value fnScriptEngine(Engine &, Args &) {
    return Value(QStringLiteral("VBScript"));
}
Value fnMajor(Engine &, Args &) {
    return Value::fromLong(5);
}
Value fnMinor(Engine &, Args &) {
    return Value::fromLong(8);
}
Value fnBuild(Engine &, Args &) {
    return Value::fromLong(1);
}

Builtin constant(const char *name, Value v) {
    return Builtin{name, 0, 0, nullptr, std::move(v)};
}
Builtin number(const char *name, std::int32_t n) {
    return constant(name, Value::fromWhole(n));
}

} // namespace

void addMiscBuiltins(std::vector<Builtin> &t) {
    t.insert(t.end(), {
                          {"array", 0, 1 << 20, fnArray},
                          {"ubound", 1, 2, fnUBound},
                          {"lbound", 1, 2, fnLBound},
                          {"filter", 2, 4, fnFilter},
                          {"msgbox", 1, 5, fnMsgBox},
                          {"createobject", 1, 2, fnCreateObject},
                          {"err", 0, 0, fnErr},
                          {"scriptengine", 0, 0, fnScriptEngine},
                          {"scriptenginemajorversion", 0, 0, fnMajor},
                          {"scriptengineminorversion", 0, 0, fnMinor},
                          {"scriptenginebuildversion", 0, 0, fnBuild},
                      });
    const auto text = [](const char *s) { return Value(QString::fromLatin1(s)); };
    t.push_back(constant("vbcrlf", text("\r\n")));
    t.push_back(constant("vbnewline", text("\r\n")));
    t.push_back(constant("vbcr", text("\r")));
    t.push_back(constant("vblf", text("\n")));
    t.push_back(constant("vbtab", text("\t")));
    t.push_back(constant("vbformfeed", text("\f")));
    t.push_back(constant("vbverticaltab", text("\v")));
    t.push_back(constant("vbnullstring", Value(QString())));
    t.push_back(constant("vbnullchar", Value(QString(QChar(0)))));
    const std::pair<const char *, std::int32_t> numbers[] = {
        {"vbtrue", -1},
        {"vbfalse", 0},
        {"vbusedefault", -2},
        {"vbbinarycompare", 0},
        {"vbtextcompare", 1},
        {"vbokonly", 0},
        {"vbokcancel", 1},
        {"vbabortretryignore", 2},
        {"vbyesnocancel", 3},
        {"vbyesno", 4},
        {"vbretrycancel", 5},
        {"vbcritical", 16},
        {"vbquestion", 32},
        {"vbexclamation", 48},
        {"vbinformation", 64},
        {"vbdefaultbutton1", 0},
        {"vbdefaultbutton2", 256},
        {"vbdefaultbutton3", 512},
        {"vbdefaultbutton4", 768},
        {"vbapplicationmodal", 0},
        {"vbsystemmodal", 4096},
        {"vbok", 1},
        {"vbcancel", 2},
        {"vbabort", 3},
        {"vbretry", 4},
        {"vbignore", 5},
        {"vbyes", 6},
        {"vbno", 7},
        {"vbusesystemdayofweek", 0},
        {"vbsunday", 1},
        {"vbmonday", 2},
        {"vbtuesday", 3},
        {"vbwednesday", 4},
        {"vbthursday", 5},
        {"vbfriday", 6},
        {"vbsaturday", 7},
        {"vbusesystem", 0},
        {"vbfirstjan1", 1},
        {"vbfirstfourdays", 2},
        {"vbfirstfullweek", 3},
        {"vbgeneraldate", 0},
        {"vblongdate", 1},
        {"vbshortdate", 2},
        {"vblongtime", 3},
        {"vbshorttime", 4},
        {"vbempty", 0},
        {"vbnull", 1},
        {"vbinteger", 2},
        {"vblong", 3},
        {"vbsingle", 4},
        {"vbdouble", 5},
        {"vbcurrency", 6},
        {"vbdate", 7},
        {"vbstring", 8},
        {"vbobject", 9},
        {"vberror", 10},
        {"vbboolean", 11},
        {"vbvariant", 12},
        {"vbdataobject", 13},
        {"vbdecimal", 14},
        {"vbbyte", 17},
        {"vbarray", 8192},
        {"vbobjecterror", -2147221504},
        {"vbblack", 0},
        {"vbred", 255},
        {"vbgreen", 65280},
        {"vbyellow", 65535},
        {"vbblue", 16711680},
        {"vbmagenta", 16711935},
        {"vbcyan", 16776960},
        {"vbwhite", 16777215},
    };
    for (const auto &[name, n] : numbers) t.push_back(number(name, n));
}

} // namespace script
