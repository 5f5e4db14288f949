#pragma once
// The script control: the one way the programs run VBScript. A host sets the language,
// adds its objects (optionally with their members as globals), adds code, then evaluates
// expressions, executes statements or runs procedures. Every call that fails returns
// false or nullopt and leaves the error state (number, description, line, column, text).
//
//   script::ScriptControl sc;
//   sc.setLanguage(QStringLiteral("VBScript"));
//   sc.addObject(QStringLiteral("Doc"), document, true);
//   if (auto v = sc.eval(QStringLiteral("title & \" - \" & Doc.URL"))) use(v->toText());
//   else log(sc.error().description);
//
// Reset, AddCode and Run may be called from a host member while a Run is on the stack;
// the running code keeps the code and objects it started with.
#include "platform/script/engine.h"
#include "platform/script/host_object.h"
#include "platform/script/value.h"

#include <QString>
#include <memory>
#include <optional>

namespace script {

struct ErrorInfo {
    int number = 0; // 0: no error
    QString description;
    QString source; // "VBScript runtime error", "VBScript compilation error", or Err.Raise's source
    int line = 0;   // 1-based, in the code that failed; 0 when not known
    int column = 0; // 1-based
    QString text;   // that line of code
    bool failed() const { return number != 0; }
};

class ScriptControl {
public:
    ScriptControl();
    ~ScriptControl();
    ScriptControl(const ScriptControl &) = delete;
    ScriptControl &operator=(const ScriptControl &) = delete;

    QString language() const { return QStringLiteral("VBScript"); }
    // Only "VBScript" (any letter case) is known.
    bool setLanguage(const QString &language);

    // Drops all code, variables and added objects.
    void reset();
    bool addObject(const QString &name, ObjectPtr object, bool membersGlobal = false);
    bool addCode(const QString &code);
    bool executeStatement(const QString &statement);
    std::optional<Value> eval(const QString &expression);
    // Runs a Sub or Function with the given arguments; a Sub gives Empty.
    std::optional<Value> run(const QString &procedure, Args args = {});

    // Milliseconds each outermost call may run; -1 for no limit (default 10000).
    int timeout() const { return timeout_; }
    void setTimeout(int ms);
    // Statements each outermost call may run; -1 for no limit (the default). A budget that
    // does not depend on the machine's speed.
    qint64 stepLimit() const { return stepLimit_; }
    void setStepLimit(qint64 steps);

    const ErrorInfo &error() const { return error_; }
    void clearError() { error_ = ErrorInfo(); }

    // MsgBox goes here; without a handler it answers 1 (OK) and shows nothing.
    void setMessageBoxHandler(MessageBoxHandler handler);

private:
    template <typename F> bool guarded(F &&body);

    std::unique_ptr<Engine> engine_;
    std::shared_ptr<Context> ctx_;
    ErrorInfo error_;
    int timeout_ = 10000;
    qint64 stepLimit_ = -1;
};

} // namespace script
