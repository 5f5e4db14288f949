#pragma once
// The interpreter: runs code units in a context (the globals, procedures and host objects
// of one script-control state) with a step and time budget, and keeps the Err object.
#include "platform/script/ast.h"
#include "platform/script/host_object.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <deque>
#include <functional>
#include <memory>

namespace script {

class ErrObject;

// Everything one Reset drops. Code that is still running keeps its context alive.
struct Context {
    std::deque<Value> globals; // a deque: references stay valid as globals are added
    QHash<QString, std::size_t> globalIndex;
    QSet<QString> constants;
    QHash<QString, ProcedurePtr> procedures;
    QHash<QString, ObjectPtr> objects; // AddObject names
    std::vector<ObjectPtr> globalMembers;
    std::uint64_t version = 1; // changes whenever a name gains a new meaning

    Value *findGlobal(const QString &lower);
    Value &createGlobal(const QString &lower);
};

// Engine::work for the engine whose call runs on this thread; nothing outside a call. For
// objects that do not know the engine they serve (RegExp).
void chargeWork(qint64 units);
// Engine::checkTime likewise.
void checkTimeLimit();

using MessageBoxHandler = std::function<int(const QString &prompt, int buttons, const QString &title)>;

// Characters or elements of a built-in's work that count as one statement.
constexpr qint64 kWorkPerStep = 1024;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // Budget for each outermost call: milliseconds (-1 none) and steps (-1 none).
    void setTimeLimit(int ms) { timeLimitMs_ = ms; }
    void setStepLimit(qint64 steps) { stepLimit_ = steps; }

    // Registers the unit's procedures and globals, then runs its statements.
    void addCode(const std::shared_ptr<Context> &ctx, const std::shared_ptr<CodeUnit> &unit);
    Value evaluate(const std::shared_ptr<Context> &ctx, const std::shared_ptr<CodeUnit> &unit);
    // Calls a procedure by name with values; Sub or Function not defined when absent.
    Value run(const std::shared_ptr<Context> &ctx, const QString &name, Args args);

    // For built-in functions.
    const std::shared_ptr<ErrObject> &errObject() const { return err_; }
    void setMessageBoxHandler(MessageBoxHandler h) { messageBox_ = std::move(h); }
    int messageBox(const QString &prompt, int buttons, const QString &title);
    double nextRandom(double arg, bool hasArg);
    void randomize(double seed, bool hasSeed);
    ObjectPtr createObject(const QString &className);
    // Work inside one built-in call or host member (characters or elements gone through):
    // it counts toward the running call's step and time limits, so they hold inside long
    // calls too.
    void work(qint64 units) {
        work_ += units;
        if (work_ < kWorkPerStep) return;
        steps_ += work_ / kWorkPerStep;
        work_ %= kWorkPerStep;
        if (steps_ >= nextCheck_) checkBudget();
    }
    // The time limit, checked now: for work whose cost its size does not tell.
    void checkTime();
    // The engine whose call runs on this thread, or null.
    static Engine *running();

private:
    enum class Status : std::uint8_t { Normal, ExitFor, ExitDo, ExitProc };
    struct Frame;
    class Entry;

    Status execBlock(const Block &block, Frame &f);
    bool appendInPlace(const AssignStmt &a, Frame &f);
    Status exec(const Stmt &s, Frame &f);
    Status execAssign(const AssignStmt &a, Frame &f);
    Status execFor(const ForStmt &s, Frame &f);
    Status execForEach(const ForEachStmt &s, Frame &f);
    Status execDo(const DoStmt &s, Frame &f);
    void execSelect(const SelectStmt &s, Frame &f, Status &status);
    void execCallStmt(const CallStmt &s, Frame &f);
    void execDim(const DimStmt &s, Frame &f);
    void execReDim(const ReDimStmt &s, Frame &f);

    Value eval(const Expr &e, Frame &f);
    Value evalBinary(const BinaryExpr &b, Frame &f);
    // eval, with operators taken straight to evalBinary and locals read at once.
    Value evalAny(const Expr &e, Frame &f);
    static bool isPlainLeaf(const Expr &e);
    const Value &leaf(const Expr &e, Frame &f, Value &copy);
    static const Value &plainLeaf(const Expr &e, Frame &f);
    Value evalName(const NameExpr &n, Frame &f);
    Value evalCall(const CallExpr &c, Frame &f);
    Value evalMember(const MemberExpr &m, Frame &f);
    ObjectPtr objectOf(const Expr *base, const QString &member, Frame &f);
    Value index(const Value &v, Args &args);
    Args evalArgs(const std::vector<ExprPtr> &exprs, Frame &f);
    void writeBack(const std::vector<ExprPtr> &exprs, const Args &args, Frame &f);

    const NameCache &lookup(const NameExpr &n, Frame &f);
    Value *variable(const NameExpr &n, Frame &f, bool create, bool allowUndeclared = false);
    void assign(const Expr &target, Value v, bool isSet, Frame &f);
    Value *reference(const Expr &e, Frame &f);

    Value callProcedure(Procedure &p, const std::vector<ExprPtr> &args, Frame &caller);
    Value runFrame(Procedure &p, Frame &f);
    Value callBuiltin(const Builtin &b, Args &args);

    void tick() {
        if (++steps_ >= nextCheck_) checkBudget();
    }
    void checkBudget();
    [[noreturn]] void outOfBudget();
    void checkStack() {
        char here = 0;
        if (reinterpret_cast<std::uintptr_t>(&here) < stackLow_) outOfStack();
    }
    [[noreturn]] void outOfStack();
    [[noreturn]] void undefined(const NameExpr &n);

    std::shared_ptr<ErrObject> err_;
    MessageBoxHandler messageBox_;
    int timeLimitMs_ = 10000;
    qint64 stepLimit_ = -1;
    qint64 steps_ = 0;
    qint64 nextCheck_ = 0;
    qint64 work_ = 0;
    std::uintptr_t stackLow_ = 0; // of the thread the outermost call runs on
    Engine *outer_ = nullptr;     // the engine that ran on this thread before this call began
    QElapsedTimer clock_;
    int entries_ = 0; // nested outermost-call count
    int callDepth_ = 0;
    std::vector<std::pair<std::vector<Value>, std::vector<Value *>>> framePool_;
    std::uint32_t rnd_ = 0x50000;
    double lastRnd_ = 0;
};

} // namespace script
