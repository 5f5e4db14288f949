#include "platform/script/parser.h"

#include "platform/script/lexer.h"
#include "platform/script/script_error.h"

#include <QHash>
#include <QRegularExpression>

namespace script {

namespace {

constexpr int kMaxNesting = 200;
constexpr int kMaxChain = 5000;

// Names of one procedure while it is parsed; resolved to slots at its end, since a Dim may
// follow the first use of its name.
struct ProcScope {
    Procedure *proc = nullptr;
    QHash<QString, int> locals;
    std::vector<NameExpr *> refs;

    int declare(const QString &lower) {
        const auto it = locals.constFind(lower);
        if (it != locals.cend()) return *it;
        const int slot = proc->slotCount++;
        locals.insert(lower, slot);
        return slot;
    }
};

class Parser {
public:
    explicit Parser(const QString &text) : toks_(tokenize(text)) {
        unit_ = std::make_shared<CodeUnit>();
        unit_->source = std::make_shared<SourceInfo>();
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        unit_->source->lines = text.split(lineBreak);
    }

    std::shared_ptr<CodeUnit> code() {
        while (true) {
            skipSeparators();
            if (at(Tok::End)) break;
            if (topLevelDeclaration()) continue;
            parseStatementInto(unit_->statements);
        }
        return unit_;
    }

    std::shared_ptr<CodeUnit> expression() {
        skipSeparators();
        unit_->expression = parseExpr();
        skipSeparators();
        if (!at(Tok::End)) fail(err::ExpectedEndOfStatement);
        return unit_;
    }

private:
    // --- tokens ---
    const Token &cur() const { return toks_[pos_]; }
    const Token &peekTok(std::size_t k = 1) const { return toks_[std::min(pos_ + k, toks_.size() - 1)]; }
    bool at(Tok k) const { return cur().kind == k; }
    bool atKw(Kw k) const { return cur().kind == Tok::Name && cur().kw == k; }
    bool atOp(const char *op) const { return cur().kind == Tok::Op && cur().text == QLatin1String(op); }
    void next() {
        if (pos_ + 1 < toks_.size()) ++pos_;
    }
    bool acceptKw(Kw k) {
        if (!atKw(k)) return false;
        next();
        return true;
    }
    bool acceptOp(const char *op) {
        if (!atOp(op)) return false;
        next();
        return true;
    }
    void expectKw(Kw k, int error) {
        if (!acceptKw(k)) fail(error);
    }
    void expectOp(const char *op, int error) {
        if (!acceptOp(op)) fail(error);
    }
    bool atStatementEnd() const {
        return at(Tok::Newline) || at(Tok::Colon) || at(Tok::End) || (inlineIf_ > 0 && atKw(Kw::Else));
    }
    void endStatement() {
        if (!atStatementEnd()) fail(err::ExpectedEndOfStatement);
    }
    void skipSeparators() {
        while (at(Tok::Newline) || at(Tok::Colon)) next();
    }

    [[noreturn]] void fail(int number) {
        ScriptError e(number);
        e.compile = true;
        e.line = cur().line;
        e.column = cur().column;
        throw e;
    }

    template <typename T> std::unique_ptr<T> node() {
        auto n = std::make_unique<T>();
        n->line = cur().line;
        n->column = cur().column;
        return n;
    }

    QString expectName() {
        if (!at(Tok::Name) || cur().kw != Kw::None) fail(err::ExpectedIdentifier);
        QString n = cur().text;
        next();
        return n;
    }

    std::unique_ptr<NameExpr> makeName(const QString &name) {
        auto n = node<NameExpr>();
        n->name = name;
        n->lower = name.toLower();
        if (scope_) scope_->refs.push_back(n.get());
        return n;
    }

    struct DepthGuard {
        Parser &p;
        explicit DepthGuard(Parser &parser) : p(parser) {
            if (++p.depth_ > kMaxNesting) p.fail(err::TooComplex);
        }
        ~DepthGuard() { --p.depth_; }
    };

    // --- declarations outside procedures ---
    bool topLevelDeclaration() {
        if (atKw(Kw::Option)) {
            next();
            expectKw(Kw::Explicit, err::ExpectedIdentifier);
            unit_->source->optionExplicit = true;
            endStatement();
            return true;
        }
        if (atKw(Kw::Class)) fail(err::NotSupported);
        const bool visibility = atKw(Kw::Public) || atKw(Kw::Private);
        const std::size_t save = pos_;
        if (visibility) next();
        if (atKw(Kw::Sub) || atKw(Kw::Function)) {
            parseProcedure();
            return true;
        }
        if (visibility) {
            if (atKw(Kw::Const)) {
                parseStatementInto(unit_->statements);
                return true;
            }
            pos_ = save; // "Public x, y" declares variables like Dim
            parseDim(unit_->statements);
            endStatement();
            return true;
        }
        return false;
    }

    void parseProcedure() {
        const bool isFunction = atKw(Kw::Function);
        next();
        auto proc = std::make_shared<Procedure>();
        proc->isFunction = isFunction;
        proc->source = unit_->source;
        proc->name = expectName();
        ProcScope scope;
        scope.proc = proc.get();
        if (acceptOp("(")) {
            if (!atOp(")")) {
                do {
                    Param p;
                    if (acceptKw(Kw::ByVal))
                        p.byVal = true;
                    else
                        acceptKw(Kw::ByRef);
                    if (at(Tok::Name) && scope.locals.contains(cur().text.toLower()))
                        fail(err::NameRedefined);
                    p.name = expectName();
                    if (acceptOp("(")) expectOp(")", err::ExpectedCloseParen);
                    scope.declare(p.name.toLower());
                    proc->params.push_back(p);
                } while (acceptOp(","));
            }
            expectOp(")", err::ExpectedCloseParen);
        }
        if (isFunction) proc->resultSlot = scope.declare(proc->name.toLower());
        ProcScope *outer = scope_;
        scope_ = &scope;
        const Kw endKw = isFunction ? Kw::Function : Kw::Sub;
        parseBlock(proc->body, [&] { return atKw(Kw::End) && peekTok().kw == endKw; });
        if (!atKw(Kw::End) || peekTok().kw != endKw)
            fail(isFunction ? err::ExpectedFunction : err::ExpectedSub);
        next();
        next();
        scope_ = outer;
        resolve(scope, *proc);
        endStatement();
        unit_->procedures.push_back(std::move(proc));
    }

    static void resolve(ProcScope &scope, Procedure &proc) {
        QHash<QString, int> fallbacks;
        const QString self = proc.name.toLower();
        for (NameExpr *n : scope.refs) {
            const auto it = scope.locals.constFind(n->lower);
            if (it != scope.locals.cend()) {
                n->slot = *it;
                n->isResult = proc.isFunction && n->lower == self;
                continue;
            }
            auto f = fallbacks.constFind(n->lower);
            if (f == fallbacks.cend()) f = fallbacks.insert(n->lower, proc.slotCount++);
            n->fallback = *f;
        }
    }

    // Statements until `done` holds at the start of a statement (the terminator stays).
    template <typename Done> void parseBlock(Block &into, Done done) {
        DepthGuard guard(*this);
        while (true) {
            skipSeparators();
            if (at(Tok::End) || done() || atBlockTerminator()) return;
            if (atKw(Kw::Sub) || atKw(Kw::Function) || atKw(Kw::Class)) fail(err::ExpectedStatement);
            parseStatementInto(into);
        }
    }

    // A word that ends some block; the caller reports it when it is not the one expected.
    bool atBlockTerminator() const {
        if (cur().kind != Tok::Name) return false;
        switch (cur().kw) {
        case Kw::End:
        case Kw::Next:
        case Kw::Loop:
        case Kw::Wend:
        case Kw::Case:
        case Kw::Else:
        case Kw::ElseIf:
            return true;
        default:
            return false;
        }
    }

    // --- statements ---
    void parseStatementInto(Block &into) {
        if (at(Tok::Name)) {
            switch (cur().kw) {
            case Kw::Dim:
                next();
                parseDim(into);
                break;
            case Kw::Private:
            case Kw::Public:
                next();
                if (atKw(Kw::Const)) {
                    into.push_back(parseConst());
                    break;
                }
                parseDim(into);
                break;
            case Kw::Const:
                into.push_back(parseConst());
                break;
            case Kw::ReDim:
                into.push_back(parseReDim());
                break;
            case Kw::If:
                into.push_back(parseIf());
                return; // an If ends its own line
            case Kw::Select:
                into.push_back(parseSelect());
                break;
            case Kw::For:
                into.push_back(peekTok().kw == Kw::Each ? parseForEach() : parseFor());
                break;
            case Kw::Do:
                into.push_back(parseDo());
                break;
            case Kw::While:
                into.push_back(parseWhile());
                break;
            case Kw::Exit:
                into.push_back(parseExit());
                break;
            case Kw::On:
                into.push_back(parseOnError());
                break;
            case Kw::With:
                into.push_back(parseWith());
                break;
            case Kw::Erase: {
                auto s = node<EraseStmt>();
                next();
                s->target = makeName(expectName());
                into.push_back(std::move(s));
                break;
            }
            case Kw::Set:
            case Kw::Let: {
                const bool isSet = cur().kw == Kw::Set;
                next();
                auto s = node<AssignStmt>();
                s->isSet = isSet;
                s->target = parsePostfix(nullptr);
                expectOp("=", err::ExpectedEquals);
                s->value = parseExpr();
                into.push_back(std::move(s));
                break;
            }
            case Kw::Call:
                next();
                into.push_back(parseCallOrAssign(true));
                break;
            case Kw::None:
                into.push_back(parseCallOrAssign(false));
                break;
            case Kw::Option:
                fail(err::ExpectedStatement);
            case Kw::Class:
                fail(err::NotSupported);
            default:
                fail(err::ExpectedStatement);
            }
        } else if (atOp(".")) {
            into.push_back(parseCallOrAssign(false));
        } else {
            fail(err::ExpectedStatement);
        }
        endStatement();
    }

    void parseDim(Block &into) {
        if (atKw(Kw::Public) || atKw(Kw::Private) || atKw(Kw::Dim)) next();
        auto s = node<DimStmt>();
        do {
            DimStmt::Item item;
            const QString name = expectName();
            declare(name);
            item.name = makeName(name);
            if (acceptOp("(")) {
                if (atOp(")"))
                    item.dynamicArray = true;
                else
                    item.bounds = parseExprList();
                expectOp(")", err::ExpectedCloseParen);
            }
            s->items.push_back(std::move(item));
        } while (acceptOp(","));
        into.push_back(std::move(s));
    }

    void declare(const QString &name) {
        if (scope_)
            scope_->declare(name.toLower());
        else
            unit_->globals.push_back(name.toLower());
    }

    std::vector<ExprPtr> parseExprList() {
        std::vector<ExprPtr> list;
        do list.push_back(parseExpr());
        while (acceptOp(","));
        return list;
    }

    StmtPtr parseConst() {
        auto s = node<ConstStmt>();
        next();
        do {
            const QString name = expectName();
            declare(name);
            auto target = makeName(name);
            expectOp("=", err::ExpectedEquals);
            s->items.emplace_back(std::move(target), parseExpr());
        } while (acceptOp(","));
        return s;
    }

    StmtPtr parseReDim() {
        auto s = node<ReDimStmt>();
        next();
        s->preserve = acceptKw(Kw::Preserve);
        do {
            ReDimStmt::Item item;
            item.name = makeName(expectName());
            expectOp("(", err::ExpectedOpenParen);
            item.bounds = parseExprList();
            expectOp(")", err::ExpectedCloseParen);
            s->items.push_back(std::move(item));
        } while (acceptOp(","));
        return s;
    }

    StmtPtr parseIf() {
        auto s = node<IfStmt>();
        next();
        ExprPtr cond = parseExpr();
        expectKw(Kw::Then, err::ExpectedThen);
        if (!at(Tok::Newline) && !at(Tok::End)) {
            // Single-line form: statements up to the line end, with an optional Else part.
            Block thenBlock;
            ++inlineIf_;
            parseInlineStatements(thenBlock);
            s->branches.emplace_back(std::move(cond), std::move(thenBlock));
            if (acceptKw(Kw::Else)) parseInlineStatements(s->elseBlock);
            --inlineIf_;
            if (!at(Tok::Newline) && !at(Tok::End)) fail(err::ExpectedEndOfStatement);
            return s;
        }
        Block body;
        const auto branchEnd = [&] {
            return atKw(Kw::ElseIf) || atKw(Kw::Else) || (atKw(Kw::End) && peekTok().kw == Kw::If);
        };
        parseBlock(body, branchEnd);
        s->branches.emplace_back(std::move(cond), std::move(body));
        while (acceptKw(Kw::ElseIf)) {
            ExprPtr c = parseExpr();
            expectKw(Kw::Then, err::ExpectedThen);
            Block b;
            parseBlock(b, branchEnd);
            s->branches.emplace_back(std::move(c), std::move(b));
        }
        if (acceptKw(Kw::Else))
            parseBlock(s->elseBlock, [&] { return atKw(Kw::End) && peekTok().kw == Kw::If; });
        if (!atKw(Kw::End)) fail(err::ExpectedEnd);
        next();
        expectKw(Kw::If, err::ExpectedIf);
        endStatement();
        return s;
    }

    void parseInlineStatements(Block &into) {
        while (true) {
            if (at(Tok::Newline) || at(Tok::End) || atKw(Kw::Else)) return;
            if (acceptColon()) continue;
            if (atKw(Kw::If)) {
                into.push_back(parseIf());
                return;
            }
            parseStatementInto(into);
        }
    }

    bool acceptColon() {
        if (!at(Tok::Colon)) return false;
        next();
        return true;
    }

    StmtPtr parseSelect() {
        auto s = node<SelectStmt>();
        next();
        expectKw(Kw::Case, err::SyntaxError);
        s->subject = parseExpr();
        endStatement();
        skipSeparators();
        while (acceptKw(Kw::Case)) {
            SelectStmt::Case c;
            if (acceptKw(Kw::Else)) {
                c.isElse = true;
            } else {
                do c.tests.push_back(parseCaseTest());
                while (acceptOp(","));
            }
            parseBlock(c.body,
                       [&] { return atKw(Kw::Case) || (atKw(Kw::End) && peekTok().kw == Kw::Select); });
            s->cases.push_back(std::move(c));
        }
        if (!atKw(Kw::End)) fail(err::ExpectedEnd);
        next();
        expectKw(Kw::Select, err::ExpectedSelect);
        return s;
    }

    SelectStmt::Test parseCaseTest() {
        SelectStmt::Test t;
        if (acceptKw(Kw::Is)) {
            static const std::pair<const char *, BinOp> ops[] = {{"=", BinOp::Eq},  {"<>", BinOp::Ne},
                                                                 {"<", BinOp::Lt},  {">", BinOp::Gt},
                                                                 {"<=", BinOp::Le}, {">=", BinOp::Ge}};
            t.kind = SelectStmt::Test::Kind::Is;
            bool found = false;
            for (const auto &[text, op] : ops) {
                if (acceptOp(text)) {
                    t.op = op;
                    found = true;
                    break;
                }
            }
            if (!found) fail(err::SyntaxError);
            t.a = parseConcatLevel();
            return t;
        }
        t.a = parseExpr();
        if (acceptKw(Kw::To)) {
            t.kind = SelectStmt::Test::Kind::Range;
            t.b = parseExpr();
        }
        return t;
    }

    StmtPtr parseFor() {
        auto s = node<ForStmt>();
        next();
        s->var = makeName(expectName());
        expectOp("=", err::ExpectedEquals);
        s->from = parseExpr();
        expectKw(Kw::To, err::ExpectedTo);
        s->to = parseExpr();
        if (acceptKw(Kw::Step)) s->step = parseExpr();
        endStatement();
        parseBlock(s->body, [&] { return atKw(Kw::Next); });
        expectNext();
        return s;
    }

    StmtPtr parseForEach() {
        auto s = node<ForEachStmt>();
        next();
        next();
        s->var = makeName(expectName());
        expectKw(Kw::In, err::ExpectedIn);
        s->collection = parseExpr();
        endStatement();
        parseBlock(s->body, [&] { return atKw(Kw::Next); });
        expectNext();
        return s;
    }

    void expectNext() {
        expectKw(Kw::Next, err::ExpectedNext);
        if (at(Tok::Name) && cur().kw == Kw::None) next();
    }

    StmtPtr parseDo() {
        auto s = node<DoStmt>();
        next();
        if (acceptKw(Kw::While)) {
            s->cond = DoStmt::Cond::PreWhile;
            s->test = parseExpr();
        } else if (acceptKw(Kw::Until)) {
            s->cond = DoStmt::Cond::PreUntil;
            s->test = parseExpr();
        }
        if (!atStatementEnd()) fail(err::ExpectedWhileUntil);
        parseBlock(s->body, [&] { return atKw(Kw::Loop); });
        expectKw(Kw::Loop, err::ExpectedLoop);
        if (s->cond == DoStmt::Cond::None) {
            if (acceptKw(Kw::While)) {
                s->cond = DoStmt::Cond::PostWhile;
                s->test = parseExpr();
            } else if (acceptKw(Kw::Until)) {
                s->cond = DoStmt::Cond::PostUntil;
                s->test = parseExpr();
            }
        }
        return s;
    }

    StmtPtr parseWhile() {
        auto s = node<DoStmt>();
        next();
        s->cond = DoStmt::Cond::PreWhile;
        s->test = parseExpr();
        parseBlock(s->body, [&] { return atKw(Kw::Wend); });
        expectKw(Kw::Wend, err::ExpectedWend);
        return s;
    }

    StmtPtr parseExit() {
        auto s = node<ExitStmt>();
        next();
        if (acceptKw(Kw::For))
            s->what = ExitStmt::What::For;
        else if (acceptKw(Kw::Do))
            s->what = ExitStmt::What::Do;
        else if (atKw(Kw::Sub) || atKw(Kw::Function) || atKw(Kw::Property)) {
            if (!scope_) fail(err::InvalidExit);
            next();
            s->what = ExitStmt::What::Proc;
        } else
            fail(err::InvalidExit);
        return s;
    }

    StmtPtr parseOnError() {
        auto s = node<OnErrorStmt>();
        next();
        expectKw(Kw::Error, err::SyntaxError);
        if (acceptKw(Kw::Resume)) {
            expectKw(Kw::Next, err::ExpectedNext);
            s->resumeNext = true;
        } else if (acceptKw(Kw::GoTo)) {
            if (!(at(Tok::Number) && cur().value.isIntegral() && cur().value.rawInt() == 0))
                fail(err::SyntaxError);
            next();
        } else {
            fail(err::SyntaxError);
        }
        return s;
    }

    StmtPtr parseWith() {
        auto s = node<WithStmt>();
        next();
        s->object = parseExpr();
        endStatement();
        parseBlock(s->body, [&] { return atKw(Kw::End) && peekTok().kw == Kw::With; });
        if (!atKw(Kw::End)) fail(err::ExpectedEnd);
        next();
        expectKw(Kw::With, err::ExpectedWith);
        return s;
    }

    // An assignment, or a call with or without parentheses ("Foo 1, 2", "Foo(1)", "Call Foo(1, 2)").
    StmtPtr parseCallOrAssign(bool explicitCall) {
        const int line = cur().line, column = cur().column;
        ParenMark lastParen;
        ExprPtr chain = parsePostfix(&lastParen);
        if (!explicitCall && atOp("=")) {
            next();
            auto s = std::make_unique<AssignStmt>();
            s->line = line, s->column = column;
            s->target = std::move(chain);
            s->value = parseExpr();
            return s;
        }
        auto s = std::make_unique<CallStmt>();
        s->line = line, s->column = column;
        if (atStatementEnd()) {
            if (chain->kind == Expr::Kind::Call) {
                auto *call = static_cast<CallExpr *>(chain.get());
                s->callee = std::move(call->target);
                s->args = std::move(call->args);
                // "Foo(x)" passes x by value: the parentheses belong to the argument.
                if (!explicitCall && s->args.size() == 1 && s->args[0])
                    s->args[0] = wrapParen(std::move(s->args[0]));
            } else {
                s->callee = std::move(chain);
            }
            return s;
        }
        if (explicitCall) fail(err::ExpectedEndOfStatement);
        if (chain->kind == Expr::Kind::Call) {
            // "Foo (1) + 2, 3": the parenthesis opened the first argument.
            s->callee = std::move(static_cast<CallExpr *>(chain.get())->target);
            pos_ = lastParen.pos;
            if (scope_) scope_->refs.resize(lastParen.refs); // the names of the discarded parse
            chain.reset();
        } else {
            s->callee = std::move(chain);
        }
        s->args = parseBareArgs();
        return s;
    }

    ExprPtr wrapParen(ExprPtr e) {
        if (e->kind == Expr::Kind::Paren) return e;
        auto p = std::make_unique<ParenExpr>();
        p->line = e->line, p->column = e->column;
        p->inner = std::move(e);
        return p;
    }

    std::vector<ExprPtr> parseBareArgs() {
        std::vector<ExprPtr> args;
        while (true) {
            if (atOp(",")) {
                args.push_back(nullptr);
                next();
                continue;
            }
            args.push_back(parseExpr());
            if (!acceptOp(",")) break;
            if (atStatementEnd()) args.push_back(nullptr);
        }
        return args;
    }

    // --- expressions, lowest precedence first ---
    using Level = ExprPtr (Parser::*)();

    ExprPtr binaryLoop(Level operand, std::initializer_list<std::pair<Kw, BinOp>> ops) {
        ExprPtr left = (this->*operand)();
        for (int chain = 0;; ++chain) {
            const BinOp *op = nullptr;
            for (const auto &p : ops)
                if (atKw(p.first)) op = &p.second;
            if (!op) return left;
            if (chain > kMaxChain) fail(err::TooComplex);
            left = binary(*op, std::move(left), [&] {
                next();
                return (this->*operand)();
            });
        }
    }

    template <typename Right> ExprPtr binary(BinOp op, ExprPtr left, Right right) {
        auto b = node<BinaryExpr>();
        b->op = op;
        b->line = left->line, b->column = left->column;
        b->left = std::move(left);
        b->right = right();
        return b;
    }

    ExprPtr parseExpr() { return binaryLoop(&Parser::parseEqv, {{Kw::Imp, BinOp::Imp}}); }
    ExprPtr parseEqv() { return binaryLoop(&Parser::parseXor, {{Kw::Eqv, BinOp::Eqv}}); }
    ExprPtr parseXor() { return binaryLoop(&Parser::parseOr, {{Kw::Xor, BinOp::Xor}}); }
    ExprPtr parseOr() { return binaryLoop(&Parser::parseAnd, {{Kw::Or, BinOp::Or}}); }
    ExprPtr parseAnd() { return binaryLoop(&Parser::parseNot, {{Kw::And, BinOp::And}}); }

    ExprPtr parseNot() {
        if (!atKw(Kw::Not)) return parseCompare();
        DepthGuard guard(*this);
        auto u = node<UnaryExpr>();
        next();
        u->op = UnOp::Not;
        u->operand = parseNot();
        return u;
    }

    ExprPtr parseCompare() {
        static const std::pair<const char *, BinOp> ops[] = {{"=", BinOp::Eq},  {"<>", BinOp::Ne},
                                                             {"<", BinOp::Lt},  {">", BinOp::Gt},
                                                             {"<=", BinOp::Le}, {">=", BinOp::Ge}};
        ExprPtr left = parseConcatLevel();
        for (int chain = 0;; ++chain) {
            const BinOp *op = nullptr;
            if (atKw(Kw::Is)) {
                static const BinOp is = BinOp::Is;
                op = &is;
            }
            for (const auto &p : ops)
                if (atOp(p.first)) op = &p.second;
            if (!op) return left;
            if (chain > kMaxChain) fail(err::TooComplex);
            left = binary(*op, std::move(left), [&] {
                next();
                if (atKw(Kw::Not)) return parseNot();
                return parseConcatLevel();
            });
        }
    }

    ExprPtr opLoop(Level operand, std::initializer_list<std::pair<const char *, BinOp>> ops) {
        ExprPtr left = (this->*operand)();
        for (int chain = 0;; ++chain) {
            const BinOp *op = nullptr;
            for (const auto &p : ops)
                if (atOp(p.first)) op = &p.second;
            if (!op) return left;
            if (chain > kMaxChain) fail(err::TooComplex);
            left = binary(*op, std::move(left), [&] {
                next();
                return (this->*operand)();
            });
        }
    }

    ExprPtr parseConcatLevel() { return opLoop(&Parser::parseAdditive, {{"&", BinOp::Concat}}); }
    ExprPtr parseAdditive() { return opLoop(&Parser::parseMod, {{"+", BinOp::Add}, {"-", BinOp::Sub}}); }
    ExprPtr parseMod() { return binaryLoop(&Parser::parseIntDiv, {{Kw::Mod, BinOp::Mod}}); }
    ExprPtr parseIntDiv() { return opLoop(&Parser::parseMul, {{"\\", BinOp::IntDiv}}); }
    ExprPtr parseMul() { return opLoop(&Parser::parseUnary, {{"*", BinOp::Mul}, {"/", BinOp::Div}}); }

    ExprPtr parseUnary() {
        if (atOp("-") || atOp("+")) {
            DepthGuard guard(*this);
            const bool negate = atOp("-");
            auto u = node<UnaryExpr>();
            next();
            ExprPtr operand = parseUnary();
            if (!negate) return operand;
            u->op = UnOp::Neg;
            u->operand = std::move(operand);
            return u;
        }
        if (atKw(Kw::Not)) return parseNot();
        return parsePow();
    }

    ExprPtr parsePow() {
        ExprPtr left = parsePostfix(nullptr);
        for (int chain = 0; atOp("^"); ++chain) {
            if (chain > kMaxChain) fail(err::TooComplex);
            left = binary(BinOp::Pow, std::move(left), [&] {
                next();
                return powOperand();
            });
        }
        return left;
    }

    ExprPtr powOperand() {
        if (atOp("-") || atOp("+")) {
            DepthGuard guard(*this);
            const bool negate = atOp("-");
            auto u = node<UnaryExpr>();
            next();
            ExprPtr operand = powOperand();
            if (!negate) return operand;
            u->op = UnOp::Neg;
            u->operand = std::move(operand);
            return u;
        }
        return parsePostfix(nullptr);
    }

    // A primary followed by ".name" and "(args)" parts. lastParen gets the token index of
    // the last argument list's "(".
    struct ParenMark {
        std::size_t pos = 0;
        std::size_t refs = 0;
    };

    ExprPtr parsePostfix(ParenMark *lastParen) {
        DepthGuard guard(*this);
        ExprPtr e = parsePrimary();
        for (int chain = 0;; ++chain) {
            if (chain > kMaxChain) fail(err::TooComplex);
            if (atOp(".") && !cur().spaceBefore) {
                auto m = node<MemberExpr>();
                next();
                if (!at(Tok::Name)) fail(err::ExpectedIdentifier);
                m->name = cur().text;
                next();
                m->base = std::move(e);
                e = std::move(m);
            } else if (atOp("(")) {
                if (lastParen) *lastParen = {pos_, scope_ ? scope_->refs.size() : 0};
                auto c = node<CallExpr>();
                c->line = e->line, c->column = e->column;
                next();
                c->args = parseParenArgs();
                c->target = std::move(e);
                e = std::move(c);
            } else {
                return e;
            }
        }
    }

    std::vector<ExprPtr> parseParenArgs() {
        std::vector<ExprPtr> args;
        if (acceptOp(")")) return args;
        while (true) {
            if (atOp(",") || atOp(")"))
                args.push_back(nullptr);
            else
                args.push_back(parseExpr());
            if (acceptOp(")")) return args;
            expectOp(",", err::ExpectedCloseParen);
        }
    }

    ExprPtr literal(Value v) {
        auto l = node<LiteralExpr>();
        l->value = std::move(v);
        next();
        return l;
    }

    ExprPtr parsePrimary() {
        switch (cur().kind) {
        case Tok::Number:
        case Tok::String:
        case Tok::Date:
            return literal(cur().value);
        case Tok::Name:
            switch (cur().kw) {
            case Kw::None:
            case Kw::Error: { // "Error" is also a plain name
                const QString n = cur().text;
                next();
                return makeName(n);
            }
            case Kw::True:
                return literal(Value::fromBool(true));
            case Kw::False:
                return literal(Value::fromBool(false));
            case Kw::Empty:
                return literal(Value());
            case Kw::Null:
                return literal(Value::null());
            case Kw::Nothing:
                return literal(Value::nothing());
            case Kw::New: {
                auto n = node<NewExpr>();
                next();
                n->className = expectName();
                return n;
            }
            default:
                fail(err::ExpectedExpression);
            }
        case Tok::Op:
            if (atOp("(")) {
                auto p = node<ParenExpr>();
                next();
                p->inner = parseExpr();
                expectOp(")", err::ExpectedCloseParen);
                // Parentheses matter only around what could be passed by reference.
                const Expr::Kind k = p->inner->kind;
                if (k == Expr::Kind::Binary || k == Expr::Kind::Unary || k == Expr::Kind::Literal)
                    return std::move(p->inner);
                return p;
            }
            if (atOp(".")) { // ".name" inside With
                auto m = node<MemberExpr>();
                next();
                if (!at(Tok::Name)) fail(err::ExpectedIdentifier);
                m->name = cur().text;
                next();
                return m;
            }
            if (atOp("-") || atOp("+")) return parseUnary();
            fail(err::ExpectedExpression);
        default:
            fail(err::ExpectedExpression);
        }
    }

    std::vector<Token> toks_;
    std::size_t pos_ = 0;
    std::shared_ptr<CodeUnit> unit_;
    ProcScope *scope_ = nullptr;
    int inlineIf_ = 0;
    int depth_ = 0;
};

} // namespace

std::shared_ptr<CodeUnit> parseCode(const QString &text) {
    return Parser(text).code();
}

std::shared_ptr<CodeUnit> parseExpression(const QString &text) {
    return Parser(text).expression();
}

} // namespace script
