// The script engine as the programs drive it: code added with a host object (whose members
// also add code, run procedures and reset the control while a script runs), its Main run,
// then an expression and a statement. The step and time budgets end every input quickly.
#include "fuzz/fuzz_input.h"
#include "platform/script/script_control.h"

namespace {

std::shared_ptr<script::HostObject> makeHost(script::ScriptControl &sc) {
    auto host = std::make_shared<script::MemberObject>(QStringLiteral("Host"));
    auto stored = std::make_shared<script::Value>();
    host->addMethod(QStringLiteral("Echo"), [](script::Args &args) {
        for (const script::Value &v : args) v.toText();
        return script::Value();
    });
    host->addProperty(
        QStringLiteral("Item"), [stored](script::Args &) { return *stored; },
        [stored](const script::Args &, const script::Value &v) { *stored = v; });
    host->setDefaultMember(QStringLiteral("Item"));
    host->addMethod(QStringLiteral("AddCode"), [&sc](script::Args &args) {
        return script::Value::fromBool(sc.addCode(script::argOrEmpty(args, 0).toText()));
    });
    host->addMethod(QStringLiteral("Run"), [&sc](script::Args &args) {
        const auto v = sc.run(script::argOrEmpty(args, 0).toText());
        return v ? *v : script::Value();
    });
    host->addMethod(QStringLiteral("Reset"), [&sc](script::Args &) {
        sc.reset();
        return script::Value();
    });
    return host;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 16384) return -1;
    fuzz::Fields in(data, size);
    script::ScriptControl sc;
    sc.setTimeout(2000);
    sc.setStepLimit(20000);
    sc.setMessageBoxHandler([](const QString &, int, const QString &) { return 1; });
    FUZZ_CHECK(sc.setLanguage(QStringLiteral("VBScript")));
    FUZZ_CHECK(sc.addObject(QStringLiteral("Host"), makeHost(sc), true));
    if (sc.addCode(in.text())) sc.run(QStringLiteral("Main"));
    if (!in.atEnd()) sc.eval(in.text());
    if (!in.atEnd()) sc.executeStatement(in.text());
    return 0;
}
