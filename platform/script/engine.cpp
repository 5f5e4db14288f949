#include "platform/script/engine.h"

#include "platform/script/builtins.h"
#include "platform/script/err_object.h"
#include "platform/script/operators.h"
#include "platform/script/regexp.h"
#include "platform/script/script_error.h"

#include <QDateTime>
#include <cmath>
#include <cstring>
#include <pthread.h>

namespace script {

namespace {

constexpr int kMaxCallDepth = 3000;
constexpr qint64 kCheckInterval = 1024;
constexpr std::size_t kStackReserve = 512 * 1024;
// Locals' vectors kept for the next calls.
constexpr std::size_t kFramePool = 64;

// The lowest stack address this thread may use before calls fail with Out of stack space.
std::uintptr_t stackLimit() {
    thread_local std::uintptr_t limit = [] {
        pthread_attr_t attr;
        std::uintptr_t low = 0;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void *addr = nullptr;
            std::size_t size = 0;
            if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
                low = reinterpret_cast<std::uintptr_t>(addr);
                low += size > 2 * kStackReserve ? kStackReserve : size / 2;
            }
            pthread_attr_destroy(&attr);
        }
        return low;
    }();
    return limit;
}

// A failure thrown by host code as some other exception: memory, or the host's own.
ScriptError foreignError(const std::exception &e) {
    if (dynamic_cast<const std::bad_alloc *>(&e)) return ScriptError(err::OutOfMemory);
    return ScriptError(err::HostFailure, QString::fromLocal8Bit(e.what()));
}

thread_local Engine *tlsRunning = nullptr;

} // namespace

Engine *Engine::running() {
    return tlsRunning;
}

void chargeWork(qint64 units) {
    if (Engine *e = Engine::running()) e->work(units);
}

void checkTimeLimit() {
    if (Engine *e = Engine::running()) e->checkTime();
}

Value *Context::findGlobal(const QString &lower) {
    const auto it = globalIndex.constFind(lower);
    return it == globalIndex.cend() ? nullptr : &globals[*it];
}

Value &Context::createGlobal(const QString &lower) {
    if (Value *v = findGlobal(lower)) return *v;
    globals.emplace_back();
    globalIndex.insert(lower, globals.size() - 1);
    ++version;
    return globals.back();
}

struct Engine::Frame {
    Context *ctx = nullptr;
    Procedure *proc = nullptr;
    const SourceInfo *source = nullptr;
    std::vector<Value> storage;
    std::vector<Value *> slots;
    std::vector<Value> with;
    bool resumeNext = false;
};

Q_ALWAYS_INLINE Value Engine::evalAny(const Expr &e, Frame &f) {
    if (e.kind == Expr::Kind::Binary) return evalBinary(static_cast<const BinaryExpr &>(e), f);
    if (e.kind == Expr::Kind::Name && static_cast<const NameExpr &>(e).slot >= 0)
        return *f.slots[static_cast<const NameExpr &>(e).slot];
    return eval(e, f);
}

// One outermost call from the host: starts the budget and keeps the context alive.
class Engine::Entry {
public:
    Entry(Engine &e, std::shared_ptr<Context> ctx) : e_(e), ctx_(std::move(ctx)) {
        if (e_.entries_++ == 0) {
            e_.steps_ = 0;
            e_.work_ = 0;
            e_.nextCheck_ = kCheckInterval;
            e_.clock_.start();
            e_.callDepth_ = 0;
            e_.stackLow_ = stackLimit();
            e_.outer_ = tlsRunning;
            tlsRunning = &e_;
        }
    }
    ~Entry() {
        if (--e_.entries_ == 0) tlsRunning = e_.outer_;
    }

private:
    Engine &e_;
    std::shared_ptr<Context> ctx_;
};

Engine::Engine() : err_(std::make_shared<ErrObject>()) {}
Engine::~Engine() = default;

void Engine::checkBudget() {
    nextCheck_ = steps_ + kCheckInterval;
    const bool outOfSteps = stepLimit_ >= 0 && steps_ > stepLimit_;
    const bool outOfTime = timeLimitMs_ >= 0 && clock_.isValid() && clock_.elapsed() > timeLimitMs_;
    if (outOfSteps || outOfTime) outOfBudget();
    if (stepLimit_ >= 0 && stepLimit_ + 1 < nextCheck_) nextCheck_ = stepLimit_ + 1;
}

void Engine::checkTime() {
    if (timeLimitMs_ >= 0 && clock_.isValid() && clock_.elapsed() > timeLimitMs_) outOfBudget();
}

void Engine::outOfBudget() {
    ScriptError e(err::Timeout);
    e.abort = true;
    throw e;
}

void Engine::outOfStack() {
    throwError(err::OutOfStack);
}

int Engine::messageBox(const QString &prompt, int buttons, const QString &title) {
    return messageBox_ ? messageBox_(prompt, buttons, title) : 1;
}

double Engine::nextRandom(double arg, bool hasArg) {
    // The language's own generator: a 24-bit linear congruential sequence.
    if (hasArg && arg == 0) return lastRnd_;
    if (hasArg && arg < 0) {
        const float f = static_cast<float>(arg);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        rnd_ = (bits + (bits >> 24)) & 0xFFFFFF;
    }
    rnd_ = (rnd_ * 1140671485u + 12820163u) & 0xFFFFFF;
    lastRnd_ = rnd_ / 16777216.0;
    return lastRnd_;
}

void Engine::randomize(double seed, bool hasSeed) {
    if (!hasSeed) seed = QDateTime::currentMSecsSinceEpoch() % 86400000 / 1000.0;
    const double d = seed;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    const std::uint32_t hi = static_cast<std::uint32_t>(bits >> 32);
    const std::uint32_t mixed = ((hi & 0xFFFF) ^ (hi >> 16)) << 8;
    rnd_ = (rnd_ & 0xFF0000FFu) | (mixed & 0x00FFFF00u);
    rnd_ &= 0xFFFFFF;
}

ObjectPtr Engine::createObject(const QString &className) {
    const QString c = className.toLower();
    if (c == QLatin1String("regexp") || c == QLatin1String("vbscript.regexp"))
        return std::make_shared<RegExp>();
    throwError(err::CannotCreateObject, className);
}

// --- host entry points ---

void Engine::addCode(const std::shared_ptr<Context> &ctx, const std::shared_ptr<CodeUnit> &unit) {
    Entry entry(*this, ctx);
    for (const ProcedurePtr &p : unit->procedures) ctx->procedures.insert(p->name.toLower(), p);
    for (const QString &g : unit->globals) ctx->createGlobal(g);
    ++ctx->version;
    Frame f;
    f.ctx = ctx.get();
    f.source = unit->source.get();
    execBlock(unit->statements, f);
}

Value Engine::evaluate(const std::shared_ptr<Context> &ctx, const std::shared_ptr<CodeUnit> &unit) {
    Entry entry(*this, ctx);
    Frame f;
    f.ctx = ctx.get();
    f.source = unit->source.get();
    try {
        try {
            return eval(*unit->expression, f);
        } catch (const ScriptError &) {
            throw;
        } catch (const std::exception &e) {
            throw foreignError(e);
        }
    } catch (ScriptError &e) {
        if (e.line == 0) {
            e.line = unit->expression->line;
            e.column = unit->expression->column;
            e.lineText = f.source->lineText(e.line);
        }
        throw;
    }
}

Value Engine::run(const std::shared_ptr<Context> &ctx, const QString &name, Args args) {
    Entry entry(*this, ctx);
    const ProcedurePtr p = ctx->procedures.value(name.toLower());
    if (!p) throwError(err::ProcNotDefined, name);
    if (args.size() != p->params.size()) throwError(err::WrongArgCount, name);
    Frame f;
    f.ctx = ctx.get();
    f.proc = p.get();
    f.source = p->source.get();
    f.storage.resize(p->slotCount);
    f.slots.resize(p->slotCount);
    for (std::size_t i = 0; i < args.size(); ++i) f.storage[i] = std::move(args[i]);
    for (int i = 0; i < p->slotCount; ++i) f.slots[i] = &f.storage[i];
    try {
        return runFrame(*p, f);
    } catch (const ScriptError &) {
        throw;
    } catch (const std::exception &e) {
        throw foreignError(e);
    }
}

// --- statements ---

// "s = s & x" on a text variable appends in place, so that building a text in a loop takes
// linear time. The result is the same as the general path: the append happens only when
// evaluating x left s untouched.
bool Engine::appendInPlace(const AssignStmt &a, Frame &f) {
    if (a.appendForm < 0) {
        bool form = a.target->kind == Expr::Kind::Name && a.value->kind == Expr::Kind::Binary;
        if (form) {
            const auto &v = static_cast<const BinaryExpr &>(*a.value);
            form = v.op == BinOp::Concat && v.left->kind == Expr::Kind::Name &&
                   static_cast<const NameExpr &>(*a.target).lower ==
                       static_cast<const NameExpr &>(*v.left).lower;
        }
        a.appendForm = form ? 1 : 0;
    }
    if (!a.appendForm) return false;
    const auto &b = static_cast<const BinaryExpr &>(*a.value);
    const auto &target = static_cast<const NameExpr &>(*a.target);
    Value *ref = reference(target, f);
    if (!ref || !ref->isString()) return false;
    QString before = ref->rawString();
    const Value right = eval(*b.right, f);
    const QString tail = right.toText();
    const bool unchanged = ref->isString() && ref->rawString().constData() == before.constData() &&
                           ref->rawString().size() == before.size();
    if (before.size() + tail.size() > kMaxStringLength) throwError(err::OutOfMemory);
    work(tail.size());
    if (!unchanged) {
        *variable(target, f, true) = Value(before + tail);
        return true;
    }
    before = QString(); // the variable holds the only reference again
    ref->appendText(tail);
    return true;
}

Engine::Status Engine::execBlock(const Block &block, Frame &f) {
    for (const StmtPtr &s : block) {
        tick();
        Status st = Status::Normal;
        try {
            try {
                st = s->kind == Stmt::Kind::Assign ? execAssign(static_cast<const AssignStmt &>(*s), f)
                                                   : exec(*s, f);
            } catch (const ScriptError &) {
                throw;
            } catch (const std::exception &e) {
                throw foreignError(e);
            }
        } catch (ScriptError &e) {
            if (e.line == 0) {
                e.line = s->line;
                e.column = s->column;
                if (f.source) e.lineText = f.source->lineText(s->line);
            }
            if (!f.resumeNext || e.abort) throw;
            err_->set(e);
            continue;
        }
        if (st != Status::Normal) return st;
    }
    return Status::Normal;
}

// Assignments are most statements: their own small function, reached from execBlock
// without exec's dispatch.
Engine::Status Engine::execAssign(const AssignStmt &a, Frame &f) {
    if (!a.isSet && a.appendForm != 0 && appendInPlace(a, f)) return Status::Normal;
    if (!a.isSet && a.target->kind == Expr::Kind::Name) {
        // A local: as assign does it, without its general cases.
        const int slot = static_cast<const NameExpr &>(*a.target).slot;
        if (slot >= 0) {
            Value v = evalAny(*a.value, f);
            if (v.isObject()) v = v.resolved();
            *f.slots[slot] = std::move(v);
            return Status::Normal;
        }
    }
    if (!a.isSet && a.target->kind == Expr::Kind::Call) {
        // An element of a local array by a literal or local index (which assign may read
        // again: it runs no code).
        const auto &c = static_cast<const CallExpr &>(*a.target);
        if (c.target->kind == Expr::Kind::Name && static_cast<const NameExpr &>(*c.target).slot >= 0 &&
            c.args.size() == 1 && c.args[0] && isPlainLeaf(*c.args[0])) {
            Value v = evalAny(*a.value, f);
            if (v.isObject()) v = v.resolved();
            Value *base = f.slots[static_cast<const NameExpr &>(*c.target).slot];
            if (base->isArray()) {
                Value iCopy;
                const Value &i = leaf(*c.args[0], f, iCopy);
                Array &arr = base->mutableArray();
                arr.data[arr.offset(i)] = std::move(v);
                return Status::Normal;
            }
            assign(*a.target, std::move(v), false, f);
            return Status::Normal;
        }
    }
    assign(*a.target, eval(*a.value, f), a.isSet, f);
    return Status::Normal;
}

Engine::Status Engine::exec(const Stmt &s, Frame &f) {
    switch (s.kind) {
    case Stmt::Kind::Assign:
        return execAssign(static_cast<const AssignStmt &>(s), f);
    case Stmt::Kind::Call:
        execCallStmt(static_cast<const CallStmt &>(s), f);
        return Status::Normal;
    case Stmt::Kind::If: {
        const auto &i = static_cast<const IfStmt &>(s);
        for (const auto &[cond, body] : i.branches)
            if (isTrue(evalAny(*cond, f))) return execBlock(body, f);
        return execBlock(i.elseBlock, f);
    }
    case Stmt::Kind::For:
        return execFor(static_cast<const ForStmt &>(s), f);
    case Stmt::Kind::ForEach:
        return execForEach(static_cast<const ForEachStmt &>(s), f);
    case Stmt::Kind::Do:
        return execDo(static_cast<const DoStmt &>(s), f);
    case Stmt::Kind::Select: {
        Status st = Status::Normal;
        execSelect(static_cast<const SelectStmt &>(s), f, st);
        return st;
    }
    case Stmt::Kind::Exit:
        switch (static_cast<const ExitStmt &>(s).what) {
        case ExitStmt::What::For:
            return Status::ExitFor;
        case ExitStmt::What::Do:
            return Status::ExitDo;
        default:
            return Status::ExitProc;
        }
    case Stmt::Kind::Dim:
        execDim(static_cast<const DimStmt &>(s), f);
        return Status::Normal;
    case Stmt::Kind::ReDim:
        execReDim(static_cast<const ReDimStmt &>(s), f);
        return Status::Normal;
    case Stmt::Kind::Const:
        for (const auto &[name, expr] : static_cast<const ConstStmt &>(s).items) {
            Value v = eval(*expr, f);
            *variable(*name, f, true, true) = std::move(v);
            if (name->slot < 0 && !f.proc) {
                f.ctx->constants.insert(name->lower);
                ++f.ctx->version;
            }
        }
        return Status::Normal;
    case Stmt::Kind::OnError:
        f.resumeNext = static_cast<const OnErrorStmt &>(s).resumeNext;
        err_->clear();
        return Status::Normal;
    case Stmt::Kind::With: {
        const auto &w = static_cast<const WithStmt &>(s);
        f.with.push_back(eval(*w.object, f));
        struct Pop {
            std::vector<Value> &stack;
            ~Pop() { stack.pop_back(); }
        } pop{f.with};
        return execBlock(w.body, f);
    }
    case Stmt::Kind::Erase: {
        Value *v =
            variable(static_cast<const NameExpr &>(*static_cast<const EraseStmt &>(s).target), f, false);
        if (!v || !v->isArray()) throwError(err::TypeMismatch);
        Array &a = v->mutableArray();
        if (a.fixed) {
            for (Value &e : a.data) e = Value();
        } else {
            a.upper.clear();
            a.data.clear();
        }
        return Status::Normal;
    }
    }
    return Status::Normal;
}

Engine::Status Engine::execFor(const ForStmt &s, Frame &f) {
    const Value from = eval(*s.from, f);
    const Value to = eval(*s.to, f);
    const Value step = s.step ? eval(*s.step, f) : Value::fromInt(1);
    if (from.isNull() || to.isNull() || step.isNull()) throwError(err::InvalidUseOfNull);
    const double end = to.toDouble(), inc = step.toDouble();
    assign(*s.var, from.resolved(), false, f);
    Value *counter = variable(static_cast<const NameExpr &>(*s.var), f, true);
    while (true) {
        tick();
        const Type ct0 = counter->type();
        const double cur =
            ct0 == Type::Integer || ct0 == Type::Long ? double(counter->rawInt()) : counter->toDouble();
        if (inc >= 0 ? cur > end : cur < end) return Status::Normal;
        const Status st = execBlock(s.body, f);
        if (st == Status::ExitFor) return Status::Normal;
        if (st != Status::Normal) return st;
        const Type ct = counter->type(), stepType = step.type();
        if ((ct == Type::Integer || ct == Type::Long) &&
            (stepType == Type::Integer || stepType == Type::Long)) {
            // As Add gives it: Integer while both are and it fits, then Long, then Double.
            const std::int64_t next = std::int64_t(counter->rawInt()) + step.rawInt();
            if (ct == Type::Integer && stepType == Type::Integer && next >= -32768 && next <= 32767)
                *counter = Value::fromInt(int(next));
            else if (next >= INT32_MIN && next <= INT32_MAX)
                *counter = Value::fromLong(std::int32_t(next));
            else
                *counter = Value::fromDouble(double(next));
        } else {
            *counter = binaryOp(BinOp::Add, *counter, step);
        }
    }
}

Engine::Status Engine::execForEach(const ForEachStmt &s, Frame &f) {
    const Value coll = eval(*s.collection, f);
    std::vector<Value> items;
    if (coll.isArray()) {
        items = coll.array()->data;
    } else if (coll.isObject()) {
        if (!coll.object()) throwError(err::ObjectNotSet);
        if (!coll.object()->enumerate(items)) throwError(err::NotACollection);
    } else {
        throwError(err::NotACollection);
    }
    for (Value &item : items) {
        tick();
        *variable(static_cast<const NameExpr &>(*s.var), f, true) = std::move(item);
        const Status st = execBlock(s.body, f);
        if (st == Status::ExitFor) return Status::Normal;
        if (st != Status::Normal) return st;
    }
    return Status::Normal;
}

Engine::Status Engine::execDo(const DoStmt &s, Frame &f) {
    using C = DoStmt::Cond;
    while (true) {
        tick();
        if (s.cond == C::PreWhile && !isTrue(eval(*s.test, f))) return Status::Normal;
        if (s.cond == C::PreUntil && isTrue(eval(*s.test, f))) return Status::Normal;
        const Status st = execBlock(s.body, f);
        if (st == Status::ExitDo) return Status::Normal;
        if (st != Status::Normal) return st;
        if (s.cond == C::PostWhile && !isTrue(eval(*s.test, f))) return Status::Normal;
        if (s.cond == C::PostUntil && isTrue(eval(*s.test, f))) return Status::Normal;
    }
}

void Engine::execSelect(const SelectStmt &s, Frame &f, Status &status) {
    const Value subject = eval(*s.subject, f);
    for (const SelectStmt::Case &c : s.cases) {
        bool match = c.isElse;
        for (const SelectStmt::Test &t : c.tests) {
            if (match) break;
            bool isNull = false;
            switch (t.kind) {
            case SelectStmt::Test::Kind::Equal:
                match = compareValues(subject, eval(*t.a, f), isNull) == 0 && !isNull;
                break;
            case SelectStmt::Test::Kind::Range: {
                bool n2 = false;
                const int lo = compareValues(subject, eval(*t.a, f), isNull);
                const int hi = compareValues(subject, eval(*t.b, f), n2);
                match = !isNull && !n2 && lo >= 0 && hi <= 0;
                break;
            }
            case SelectStmt::Test::Kind::Is:
                match = isTrue(binaryOp(t.op, subject, eval(*t.a, f)));
                break;
            }
        }
        if (match) {
            status = execBlock(c.body, f);
            return;
        }
    }
}

void Engine::execDim(const DimStmt &s, Frame &f) {
    for (const DimStmt::Item &item : s.items) {
        Value *v = variable(*item.name, f, true, true);
        if (item.dynamicArray) {
            if (!v->isArray()) *v = Value::fromArray(Array::make({}, false));
        } else if (!item.bounds.empty()) {
            std::vector<std::int32_t> upper;
            for (const ExprPtr &b : item.bounds) upper.push_back(eval(*b, f).toLong());
            *v = Value::fromArray(Array::make(upper, true));
        }
    }
}

void Engine::execReDim(const ReDimStmt &s, Frame &f) {
    for (const ReDimStmt::Item &item : s.items) {
        std::vector<std::int32_t> upper;
        for (const ExprPtr &b : item.bounds) upper.push_back(eval(*b, f).toLong());
        Value *v = variable(*item.name, f, true, true);
        if (v->isArray()) {
            v->mutableArray().redim(upper, s.preserve);
        } else {
            *v = Value::fromArray(Array::make(upper, false));
        }
    }
}

void Engine::execCallStmt(const CallStmt &s, Frame &f) {
    const Expr &callee = *s.callee;
    if (callee.kind == Expr::Kind::Name) {
        const auto &n = static_cast<const NameExpr &>(callee);
        if (n.slot < 0 || n.isResult) {
            const NameCache &c = lookup(n, f);
            switch (c.kind) {
            case NameCache::Kind::Proc:
                callProcedure(*c.proc, s.args, f);
                return;
            case NameCache::Kind::Builtin: {
                Args args = evalArgs(s.args, f);
                callBuiltin(*c.builtin, args);
                return;
            }
            case NameCache::Kind::Member: {
                Args args = evalArgs(s.args, f);
                ObjectPtr keep = c.object->shared_from_this();
                keep->call(n.name, args);
                writeBack(s.args, args, f);
                return;
            }
            case NameCache::Kind::Unknown:
                undefined(n);
            case NameCache::Kind::Fallback:
                if (f.slots[n.fallback]->isEmpty()) undefined(n);
                break;
            default:
                break;
            }
        }
    } else if (callee.kind == Expr::Kind::Member) {
        const auto &m = static_cast<const MemberExpr &>(callee);
        ObjectPtr obj = objectOf(m.base.get(), m.name, f);
        Args args = evalArgs(s.args, f);
        obj->call(m.name, args);
        writeBack(s.args, args, f);
        return;
    }
    // A variable or expression used as a statement: call its object's default member.
    const Value v = eval(callee, f);
    if (v.isObject()) {
        if (!v.object()) throwError(err::ObjectNotSet);
        Args args = evalArgs(s.args, f);
        const QString member = v.object()->defaultMember();
        if (member.isEmpty()) throwError(err::NoSuchMember);
        v.object()->call(member, args);
        writeBack(s.args, args, f);
        return;
    }
    if (!s.args.empty()) {
        Args args = evalArgs(s.args, f);
        index(v, args);
        return;
    }
    throwError(err::TypeMismatch);
}

// --- names ---

void Engine::undefined(const NameExpr &n) {
    throwError(err::ProcNotDefined, n.name);
}

const NameCache &Engine::lookup(const NameExpr &n, Frame &f) {
    NameCache &c = n.cache;
    Context &ctx = *f.ctx;
    if (c.version == ctx.version) return c;
    c = NameCache();
    c.version = ctx.version;
    if (Value *g = ctx.findGlobal(n.lower)) {
        c.kind = NameCache::Kind::Global;
        c.global = g;
        c.constant = ctx.constants.contains(n.lower);
        return c;
    }
    if (const auto p = ctx.procedures.constFind(n.lower); p != ctx.procedures.cend()) {
        c.kind = NameCache::Kind::Proc;
        c.proc = p->get();
        return c;
    }
    if (const Builtin *b = findBuiltin(n.lower)) {
        c.kind = NameCache::Kind::Builtin;
        c.builtin = b;
        return c;
    }
    if (const auto o = ctx.objects.constFind(n.lower); o != ctx.objects.cend()) {
        c.kind = NameCache::Kind::Object;
        c.object = o->get();
        return c;
    }
    for (const ObjectPtr &o : ctx.globalMembers) {
        if (o->hasMember(n.name)) {
            c.kind = NameCache::Kind::Member;
            c.object = o.get();
            return c;
        }
    }
    c.kind = n.fallback >= 0 ? NameCache::Kind::Fallback : NameCache::Kind::Unknown;
    return c;
}

// The storage of a variable name; null when the name is no variable. With create, an
// unknown name becomes a global (outside procedures) as the language's implicit
// declaration does, unless Option Explicit forbids it.
Value *Engine::variable(const NameExpr &n, Frame &f, bool create, bool allowUndeclared) {
    if (n.slot >= 0) return f.slots[n.slot];
    const NameCache &c = lookup(n, f);
    const bool explicitOnly = f.source && f.source->optionExplicit && !allowUndeclared;
    switch (c.kind) {
    case NameCache::Kind::Global:
        if (c.constant && create) throwError(err::IllegalAssignment, n.name);
        return c.global;
    case NameCache::Kind::Fallback:
        if (explicitOnly) throwError(err::VariableUndefined, n.name);
        return f.slots[n.fallback];
    case NameCache::Kind::Unknown:
        if (!create) return nullptr;
        if (explicitOnly) throwError(err::VariableUndefined, n.name);
        return &f.ctx->createGlobal(n.lower);
    default:
        if (create) throwError(err::IllegalAssignment, n.name);
        return nullptr;
    }
}

Value Engine::evalName(const NameExpr &n, Frame &f) {
    if (n.slot >= 0) return *f.slots[n.slot];
    const NameCache &c = lookup(n, f);
    switch (c.kind) {
    case NameCache::Kind::Global:
        return *c.global;
    case NameCache::Kind::Fallback:
        if (f.source && f.source->optionExplicit) throwError(err::VariableUndefined, n.name);
        return *f.slots[n.fallback];
    case NameCache::Kind::Proc:
        return callProcedure(*c.proc, {}, f);
    case NameCache::Kind::Builtin: {
        Args none;
        return callBuiltin(*c.builtin, none);
    }
    case NameCache::Kind::Object:
        return Value(c.object->shared_from_this());
    case NameCache::Kind::Member: {
        Args none;
        ObjectPtr keep = c.object->shared_from_this();
        return keep->getProperty(n.name, none);
    }
    case NameCache::Kind::Unknown:
        if (f.source && f.source->optionExplicit) throwError(err::VariableUndefined, n.name);
        return Value();
    }
    return Value();
}

// --- expressions ---

// A literal, or a local read as it is: evaluating it runs no code.
Q_ALWAYS_INLINE bool Engine::isPlainLeaf(const Expr &e) {
    return e.kind == Expr::Kind::Literal ||
           (e.kind == Expr::Kind::Name && static_cast<const NameExpr &>(e).slot >= 0);
}

// The storage of a plain leaf: the literal's value or the local.
Q_ALWAYS_INLINE const Value &Engine::plainLeaf(const Expr &e, Frame &f) {
    if (e.kind == Expr::Kind::Literal) return static_cast<const LiteralExpr &>(e).value;
    return *f.slots[static_cast<const NameExpr &>(e).slot];
}

// The value of e: a literal's or a local's own storage, else e evaluated into copy.
Q_ALWAYS_INLINE const Value &Engine::leaf(const Expr &e, Frame &f, Value &copy) {
    if (e.kind == Expr::Kind::Literal) return static_cast<const LiteralExpr &>(e).value;
    if (e.kind == Expr::Kind::Name) {
        const auto &n = static_cast<const NameExpr &>(e);
        if (n.slot >= 0) return *f.slots[n.slot];
    }
    copy = evalAny(e, f);
    return copy;
}

// Out of line: eval itself stays small for the literals and names it mostly sees.
Q_NEVER_INLINE Value Engine::evalBinary(const BinaryExpr &b, Frame &f) {
    // No stack check: operators nest only as deep as the parser allows, and every call
    // between them checks.
    if (b.op == BinOp::Is) {
        const Value l = eval(*b.left, f);
        return Value::fromBool(sameObject(l, eval(*b.right, f)));
    }
    // Literals and locals are read where they are, without a copy; a local on the left only
    // when the right cannot change it.
    // Values evaluated here are built in place, not assigned.
    const bool leftInPlace =
        isPlainLeaf(*b.left) && (b.left->kind == Expr::Kind::Literal || isPlainLeaf(*b.right));
    const Value lCopy = leftInPlace ? Value() : evalAny(*b.left, f);
    const Value &l = leftInPlace ? plainLeaf(*b.left, f) : lCopy;
    const bool rightInPlace = isPlainLeaf(*b.right);
    const Value rCopy = rightInPlace ? Value() : evalAny(*b.right, f);
    const Value &r = rightInPlace ? plainLeaf(*b.right, f) : rCopy;
    // Integer and Long operands without the general conversion rules.
    const Type lt = l.type(), rt = r.type();
    if ((lt == Type::Integer || lt == Type::Long) && (rt == Type::Integer || rt == Type::Long)) {
        const std::int64_t x = l.rawInt(), y = r.rawInt();
        const bool narrow = lt == Type::Integer && rt == Type::Integer;
        const auto whole = [narrow](std::int64_t n) {
            if (narrow && n >= -32768 && n <= 32767) return Value::fromInt(static_cast<int>(n));
            if (n >= INT32_MIN && n <= INT32_MAX) return Value::fromLong(static_cast<std::int32_t>(n));
            return Value::fromDouble(static_cast<double>(n));
        };
        switch (b.op) {
        case BinOp::Add:
            return whole(x + y);
        case BinOp::Sub:
            return whole(x - y);
        case BinOp::Mul:
            return whole(x * y);
        case BinOp::Lt:
            return Value::fromBool(x < y);
        case BinOp::Le:
            return Value::fromBool(x <= y);
        case BinOp::Gt:
            return Value::fromBool(x > y);
        case BinOp::Ge:
            return Value::fromBool(x >= y);
        case BinOp::Eq:
            return Value::fromBool(x == y);
        case BinOp::Ne:
            return Value::fromBool(x != y);
        case BinOp::Mod:
        case BinOp::IntDiv: {
            if (y == 0) break; // the general path raises the error
            const std::int64_t q = b.op == BinOp::Mod ? x % y : x / y;
            if (q >= INT32_MIN && q <= INT32_MAX) return whole(q);
            break;
        }
        default:
            break;
        }
    }
    // Doubles with Integers, Longs or Doubles: no conversion rules to apply.
    const auto plain = [](Type t) { return t == Type::Integer || t == Type::Long || t == Type::Double; };
    if ((lt == Type::Double || rt == Type::Double) && plain(lt) && plain(rt)) {
        const double x = lt == Type::Double ? l.rawReal() : l.rawInt();
        const double y = rt == Type::Double ? r.rawReal() : r.rawInt();
        double d = 0;
        bool done = true;
        switch (b.op) {
        case BinOp::Add:
            d = x + y;
            break;
        case BinOp::Sub:
            d = x - y;
            break;
        case BinOp::Mul:
            d = x * y;
            break;
        default:
            done = false;
        }
        if (done && std::isfinite(d)) return Value::fromDouble(d);
    }
    // An object's default member may run code that changes a local read in place.
    Value v = l.isObject() || r.isObject() ? binaryOp(b.op, Value(l), Value(r)) : binaryOp(b.op, l, r);
    if (v.isString()) work(v.rawString().size());
    return v;
}

Value Engine::eval(const Expr &e, Frame &f) {
    switch (e.kind) {
    case Expr::Kind::Literal:
        return static_cast<const LiteralExpr &>(e).value;
    case Expr::Kind::Name:
        return evalName(static_cast<const NameExpr &>(e), f);
    case Expr::Kind::Binary:
        return evalBinary(static_cast<const BinaryExpr &>(e), f);
    case Expr::Kind::Unary: {
        const auto &u = static_cast<const UnaryExpr &>(e);
        const Value v = eval(*u.operand, f);
        return u.op == UnOp::Neg ? negate(v) : logicalNot(v);
    }
    case Expr::Kind::Call:
        checkStack();
        return evalCall(static_cast<const CallExpr &>(e), f);
    case Expr::Kind::Member:
        return evalMember(static_cast<const MemberExpr &>(e), f);
    case Expr::Kind::Paren:
        return eval(*static_cast<const ParenExpr &>(e).inner, f);
    case Expr::Kind::New:
        return Value(createObject(static_cast<const NewExpr &>(e).className));
    }
    return Value();
}

ObjectPtr Engine::objectOf(const Expr *base, const QString &member, Frame &f) {
    Value v;
    if (base) {
        v = eval(*base, f);
    } else {
        if (f.with.empty()) throwError(err::ObjectRequired, member);
        v = f.with.back();
    }
    if (!v.isObject()) throwError(err::ObjectRequired, member);
    if (!v.object()) throwError(err::ObjectNotSet);
    return v.object();
}

Value Engine::evalMember(const MemberExpr &m, Frame &f) {
    ObjectPtr obj = objectOf(m.base.get(), m.name, f);
    Args none;
    return obj->getProperty(m.name, none);
}

Args Engine::evalArgs(const std::vector<ExprPtr> &exprs, Frame &f) {
    Args args;
    args.reserve(exprs.size());
    for (const ExprPtr &e : exprs) args.push_back(e ? eval(*e, f) : Value::missing());
    return args;
}

// Arguments passed to host members as plain variables get the values the member left.
void Engine::writeBack(const std::vector<ExprPtr> &exprs, const Args &args, Frame &f) {
    for (std::size_t i = 0; i < exprs.size() && i < args.size(); ++i) {
        if (!exprs[i] || exprs[i]->kind != Expr::Kind::Name) continue;
        const auto &n = static_cast<const NameExpr &>(*exprs[i]);
        if (n.slot < 0) {
            const NameCache &c = lookup(n, f);
            if (c.kind != NameCache::Kind::Global && c.kind != NameCache::Kind::Fallback) continue;
            if (c.constant) continue;
        }
        if (Value *v = variable(n, f, false, true)) *v = args[i];
    }
}

Value Engine::index(const Value &v, Args &args) {
    if (v.isArray()) {
        if (args.empty()) return v;
        const Array &a = *v.array();
        return a.data[a.offset(args)];
    }
    if (v.isObject()) {
        if (!v.object()) throwError(err::ObjectNotSet);
        const QString member = v.object()->defaultMember();
        if (member.isEmpty()) throwError(err::NoSuchMember);
        return v.object()->getProperty(member, args);
    }
    if (args.empty()) return v;
    throwError(err::TypeMismatch);
}

Value Engine::evalCall(const CallExpr &c, Frame &f) {
    const Expr &t = *c.target;
    if (t.kind == Expr::Kind::Name) {
        const auto &n = static_cast<const NameExpr &>(t);
        if (n.slot >= 0 && !n.isResult) {
            if (c.args.size() == 1 && c.args[0]) {
                // One index: no argument list is built.
                Value iCopy;
                const Value &i = leaf(*c.args[0], f, iCopy);
                const Value &held = *f.slots[n.slot];
                if (held.isArray()) return held.array()->data[held.array()->offset(i)];
                Args args{i};
                return index(held, args);
            }
            Args args = evalArgs(c.args, f);
            return index(*f.slots[n.slot], args);
        }
        const NameCache &nc = lookup(n, f);
        switch (nc.kind) {
        case NameCache::Kind::Proc:
            return callProcedure(*nc.proc, c.args, f);
        case NameCache::Kind::Builtin: {
            Args args = evalArgs(c.args, f);
            return callBuiltin(*nc.builtin, args);
        }
        case NameCache::Kind::Member: {
            Args args = evalArgs(c.args, f);
            ObjectPtr keep = nc.object->shared_from_this();
            Value r = keep->getProperty(n.name, args);
            writeBack(c.args, args, f);
            return r;
        }
        case NameCache::Kind::Unknown:
            undefined(n);
        case NameCache::Kind::Fallback:
            if (f.slots[n.fallback]->isEmpty()) undefined(n);
            break;
        default:
            break;
        }
        if (n.isResult) undefined(n);
        Args args = evalArgs(c.args, f);
        return index(evalName(n, f), args);
    }
    if (t.kind == Expr::Kind::Member) {
        const auto &m = static_cast<const MemberExpr &>(t);
        ObjectPtr obj = objectOf(m.base.get(), m.name, f);
        Args args = evalArgs(c.args, f);
        Value r = obj->getProperty(m.name, args);
        writeBack(c.args, args, f);
        return r;
    }
    const Value v = eval(t, f);
    Args args = evalArgs(c.args, f);
    return index(v, args);
}

// --- assignment ---

// Storage of a variable or an array element, for assignment and ByRef; null otherwise.
Value *Engine::reference(const Expr &e, Frame &f) {
    if (e.kind == Expr::Kind::Name) {
        const auto &n = static_cast<const NameExpr &>(e);
        if (n.slot >= 0) return f.slots[n.slot];
        const NameCache &c = lookup(n, f);
        if (c.kind == NameCache::Kind::Global && !c.constant) return c.global;
        if (c.kind == NameCache::Kind::Fallback) return variable(n, f, false);
        return nullptr;
    }
    if (e.kind == Expr::Kind::Call) {
        const auto &c = static_cast<const CallExpr &>(e);
        Args args = evalArgs(c.args, f); // before the base: the arguments may run code
        Value *base = reference(*c.target, f);
        if (!base || !base->isArray()) return nullptr;
        Array &a = base->mutableArray();
        return &a.data[a.offset(args)];
    }
    return nullptr;
}

void Engine::assign(const Expr &target, Value v, bool isSet, Frame &f) {
    if (isSet) {
        if (!v.isObject()) throwError(err::ObjectRequired);
    } else if (v.isObject()) {
        v = v.resolved();
    }
    switch (target.kind) {
    case Expr::Kind::Name: {
        const auto &n = static_cast<const NameExpr &>(target);
        if (n.slot < 0) {
            const NameCache &c = lookup(n, f);
            if (c.kind == NameCache::Kind::Member) {
                ObjectPtr keep = c.object->shared_from_this();
                keep->setProperty(n.name, {}, v, isSet);
                return;
            }
        }
        *variable(n, f, true) = std::move(v);
        return;
    }
    case Expr::Kind::Member: {
        const auto &m = static_cast<const MemberExpr &>(target);
        ObjectPtr obj = objectOf(m.base.get(), m.name, f);
        obj->setProperty(m.name, {}, v, isSet);
        return;
    }
    case Expr::Kind::Call: {
        const auto &c = static_cast<const CallExpr &>(target);
        if (c.target->kind == Expr::Kind::Member) {
            const auto &m = static_cast<const MemberExpr &>(*c.target);
            ObjectPtr obj = objectOf(m.base.get(), m.name, f);
            const Args args = evalArgs(c.args, f);
            obj->setProperty(m.name, args, v, isSet);
            return;
        }
        if (c.target->kind == Expr::Kind::Name) {
            const auto &n = static_cast<const NameExpr &>(*c.target);
            if (n.slot < 0) {
                const NameCache &nc = lookup(n, f);
                if (nc.kind == NameCache::Kind::Member) {
                    ObjectPtr keep = nc.object->shared_from_this();
                    keep->setProperty(n.name, evalArgs(c.args, f), v, isSet);
                    return;
                }
            }
        }
        Args args;
        Value *base = nullptr;
        if (c.target->kind == Expr::Kind::Name && static_cast<const NameExpr &>(*c.target).slot >= 0 &&
            c.args.size() == 1 && c.args[0]) {
            // A local array and one index: no argument list is built.
            const Value i = eval(*c.args[0], f);
            base = f.slots[static_cast<const NameExpr &>(*c.target).slot];
            if (base->isArray()) {
                Array &a = base->mutableArray();
                a.data[a.offset(i)] = std::move(v);
                return;
            }
            args.push_back(i);
        } else {
            args = evalArgs(c.args, f);
            base = reference(*c.target, f);
            if (base && base->isArray()) {
                Array &a = base->mutableArray();
                a.data[a.offset(args)] = std::move(v);
                return;
            }
        }
        const Value obj = base ? *base : eval(*c.target, f);
        if (!obj.isObject()) throwError(err::TypeMismatch);
        if (!obj.object()) throwError(err::ObjectNotSet);
        const QString member = obj.object()->defaultMember();
        if (member.isEmpty()) throwError(err::NoSuchMember);
        obj.object()->setProperty(member, args, v, isSet);
        return;
    }
    default:
        throwError(err::IllegalAssignment);
    }
}

// --- calls ---

Value Engine::callProcedure(Procedure &p, const std::vector<ExprPtr> &args, Frame &caller) {
    if (args.size() != p.params.size()) throwError(err::WrongArgCount, p.name);
    Frame f;
    f.ctx = caller.ctx;
    f.proc = &p;
    f.source = p.source.get();
    // The locals' vectors of an earlier call are used again: a call allocates nothing.
    struct Recycle {
        Engine &e;
        Frame &f;
        ~Recycle() {
            f.storage.clear();
            f.slots.clear();
            if (e.framePool_.size() < kFramePool)
                e.framePool_.emplace_back(std::move(f.storage), std::move(f.slots));
        }
    } recycle{*this, f};
    if (!framePool_.empty()) {
        f.storage = std::move(framePool_.back().first);
        f.slots = std::move(framePool_.back().second);
        framePool_.pop_back();
    }
    f.storage.resize(p.slotCount);
    f.slots.resize(p.slotCount);
    for (int i = 0; i < p.slotCount; ++i) f.slots[i] = &f.storage[i];
    for (std::size_t i = 0; i < args.size(); ++i) {
        const Expr *a = args[i].get();
        if (!a) continue; // left out: Empty
        if (!p.params[i].byVal && a->kind == Expr::Kind::Name) {
            if (Value *ref = reference(*a, caller)) {
                f.slots[i] = ref;
                continue;
            }
        }
        f.storage[i] = eval(*a, caller);
    }
    return runFrame(p, f);
}

Value Engine::runFrame(Procedure &p, Frame &f) {
    checkStack();
    if (callDepth_ >= kMaxCallDepth) throwError(err::OutOfStack);
    const ProcedurePtr keep = p.shared_from_this();
    ++callDepth_;
    struct Depth {
        int &d;
        ~Depth() { --d; }
    } depth{callDepth_};
    execBlock(p.body, f);
    return p.isFunction ? *f.slots[p.resultSlot] : Value();
}

Value Engine::callBuiltin(const Builtin &b, Args &args) {
    if (static_cast<int>(args.size()) < b.minArgs || static_cast<int>(args.size()) > b.maxArgs)
        throwError(err::WrongArgCount, QString::fromLatin1(b.name));
    return b.fn ? b.fn(*this, args) : b.constant;
}

} // namespace script
