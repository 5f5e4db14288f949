#include "platform/script/script_control.h"

#include "platform/script/err_object.h"
#include "platform/script/parser.h"
#include "platform/script/script_error.h"

namespace script {

ScriptControl::ScriptControl() : engine_(std::make_unique<Engine>()), ctx_(std::make_shared<Context>()) {
    engine_->setTimeLimit(timeout_);
}

ScriptControl::~ScriptControl() = default;

template <typename F> bool ScriptControl::guarded(F &&body) {
    error_ = ErrorInfo();
    try {
        body();
        return true;
    } catch (const ScriptError &e) {
        error_.number = e.number;
        error_.description = e.description;
        error_.source = !e.source.isEmpty() ? e.source
                        : e.compile         ? QStringLiteral("VBScript compilation error")
                                            : QStringLiteral("VBScript runtime error");
        error_.line = e.line;
        error_.column = e.column;
        error_.text = e.lineText;
    } catch (const std::bad_alloc &) {
        error_.number = err::OutOfMemory;
        error_.description = errorDescription(err::OutOfMemory);
        error_.source = QStringLiteral("VBScript runtime error");
    } catch (const std::exception &e) {
        error_.number = err::HostFailure;
        error_.description = QString::fromLocal8Bit(e.what());
        error_.source = QStringLiteral("VBScript runtime error");
    }
    return false;
}

bool ScriptControl::setLanguage(const QString &language) {
    return guarded([&] {
        if (language.compare(QLatin1String("VBScript"), Qt::CaseInsensitive) != 0)
            throw ScriptError(err::InvalidCall,
                              QStringLiteral("Unknown script language: '%1'").arg(language));
    });
}

void ScriptControl::reset() {
    ctx_ = std::make_shared<Context>();
    engine_->errObject()->clear();
    error_ = ErrorInfo();
}

bool ScriptControl::addObject(const QString &name, ObjectPtr object, bool membersGlobal) {
    return guarded([&] {
        if (!object) throwError(err::ObjectRequired, name);
        const QString lower = name.toLower();
        if (ctx_->objects.contains(lower)) throwError(err::NameRedefined, name);
        ctx_->objects.insert(lower, object);
        if (membersGlobal) ctx_->globalMembers.push_back(object);
        ++ctx_->version;
    });
}

bool ScriptControl::addCode(const QString &code) {
    return guarded([&] {
        const std::shared_ptr<Context> ctx = ctx_;
        engine_->addCode(ctx, parseCode(code));
    });
}

bool ScriptControl::executeStatement(const QString &statement) {
    return addCode(statement);
}

std::optional<Value> ScriptControl::eval(const QString &expression) {
    Value result;
    const bool ok = guarded([&] {
        const std::shared_ptr<Context> ctx = ctx_;
        result = engine_->evaluate(ctx, parseExpression(expression));
    });
    if (!ok) return std::nullopt;
    return result;
}

std::optional<Value> ScriptControl::run(const QString &procedure, Args args) {
    Value result;
    const bool ok = guarded([&] {
        const std::shared_ptr<Context> ctx = ctx_;
        result = engine_->run(ctx, procedure, std::move(args));
    });
    if (!ok) return std::nullopt;
    return result;
}

void ScriptControl::setTimeout(int ms) {
    timeout_ = ms < 0 ? -1 : ms;
    engine_->setTimeLimit(timeout_);
}

void ScriptControl::setStepLimit(qint64 steps) {
    stepLimit_ = steps < 0 ? -1 : steps;
    engine_->setStepLimit(stepLimit_);
}

void ScriptControl::setMessageBoxHandler(MessageBoxHandler handler) {
    engine_->setMessageBoxHandler(std::move(handler));
}

} // namespace script
