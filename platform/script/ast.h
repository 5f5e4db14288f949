#pragma once
// The parsed form of script code: expressions, statements, procedures and the unit that one
// piece of added code becomes. Names inside procedures are resolved to frame slots when
// parsed; other names are looked up at run time and the answer cached in the node.
#include "platform/script/value.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace script {

class HostObject;
struct Builtin;
struct Procedure;

struct Node {
    int line = 0;
    int column = 0;
};

enum class BinOp : std::uint8_t {
    Pow,
    Mul,
    Div,
    IntDiv,
    Mod,
    Add,
    Sub,
    Concat,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Is,
    And,
    Or,
    Xor,
    Eqv,
    Imp,
};
enum class UnOp : std::uint8_t { Neg, Not };

struct Expr : Node {
    enum class Kind : std::uint8_t { Literal, Name, Member, Call, Unary, Binary, New, Paren };
    const Kind kind;
    explicit Expr(Kind k) : kind(k) {}
    virtual ~Expr() = default;
};
using ExprPtr = std::unique_ptr<Expr>;

struct LiteralExpr : Expr {
    Value value;
    LiteralExpr() : Expr(Kind::Literal) {}
};

// What a name that is not a declared local stands for; found at run time and kept until the
// context's names change.
struct NameCache {
    enum class Kind : std::uint8_t { Global, Proc, Builtin, Object, Member, Fallback, Unknown };
    std::uint64_t version = 0; // 0: not looked up yet
    Kind kind = Kind::Unknown;
    Value *global = nullptr;
    bool constant = false;
    Procedure *proc = nullptr;
    const Builtin *builtin = nullptr;
    HostObject *object = nullptr;
};

struct NameExpr : Expr {
    QString name;
    QString lower;
    int slot = -1;         // a local of the procedure (parameter, Dim, Const, the result)
    int fallback = -1;     // the implicit local used when the name is nothing else
    bool isResult = false; // the function's own name: its result, or a recursive call
    mutable NameCache cache;
    NameExpr() : Expr(Kind::Name) {}
};

struct MemberExpr : Expr {
    ExprPtr base; // null for ".name" inside With
    QString name;
    MemberExpr() : Expr(Kind::Member) {}
};

struct CallExpr : Expr {
    ExprPtr target;
    std::vector<ExprPtr> args; // a null entry is an argument left out
    CallExpr() : Expr(Kind::Call) {}
};

struct UnaryExpr : Expr {
    UnOp op = UnOp::Neg;
    ExprPtr operand;
    UnaryExpr() : Expr(Kind::Unary) {}
};

struct BinaryExpr : Expr {
    BinOp op = BinOp::Add;
    ExprPtr left, right;
    BinaryExpr() : Expr(Kind::Binary) {}
};

struct NewExpr : Expr {
    QString className;
    NewExpr() : Expr(Kind::New) {}
};

// A parenthesised expression; a variable in parentheses is passed by value.
struct ParenExpr : Expr {
    ExprPtr inner;
    ParenExpr() : Expr(Kind::Paren) {}
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

struct Stmt : Node {
    enum class Kind : std::uint8_t {
        Call,
        Assign,
        Dim,
        ReDim,
        Const,
        If,
        Select,
        For,
        ForEach,
        Do,
        Exit,
        OnError,
        With,
        Erase,
    };
    const Kind kind;
    explicit Stmt(Kind k) : kind(k) {}
    virtual ~Stmt() = default;
};

struct CallStmt : Stmt {
    ExprPtr callee;
    std::vector<ExprPtr> args;
    CallStmt() : Stmt(Kind::Call) {}
};

struct AssignStmt : Stmt {
    ExprPtr target;
    ExprPtr value;
    bool isSet = false;
    // "s = s & x", found at its first run: -1 not looked at yet, 0 no, 1 yes.
    mutable std::int8_t appendForm = -1;
    AssignStmt() : Stmt(Kind::Assign) {}
};

struct DimStmt : Stmt {
    struct Item {
        std::unique_ptr<NameExpr> name;
        std::vector<ExprPtr> bounds; // upper bounds of a fixed array
        bool dynamicArray = false;   // "Dim a()"
    };
    std::vector<Item> items;
    DimStmt() : Stmt(Kind::Dim) {}
};

struct ReDimStmt : Stmt {
    struct Item {
        std::unique_ptr<NameExpr> name;
        std::vector<ExprPtr> bounds;
    };
    bool preserve = false;
    std::vector<Item> items;
    ReDimStmt() : Stmt(Kind::ReDim) {}
};

struct ConstStmt : Stmt {
    std::vector<std::pair<std::unique_ptr<NameExpr>, ExprPtr>> items;
    ConstStmt() : Stmt(Kind::Const) {}
};

struct IfStmt : Stmt {
    std::vector<std::pair<ExprPtr, Block>> branches;
    Block elseBlock;
    IfStmt() : Stmt(Kind::If) {}
};

struct SelectStmt : Stmt {
    struct Test {
        enum class Kind : std::uint8_t { Equal, Range, Is } kind = Kind::Equal;
        BinOp op = BinOp::Eq;
        ExprPtr a, b;
    };
    struct Case {
        std::vector<Test> tests;
        bool isElse = false;
        Block body;
    };
    ExprPtr subject;
    std::vector<Case> cases;
    SelectStmt() : Stmt(Kind::Select) {}
};

struct ForStmt : Stmt {
    ExprPtr var;
    ExprPtr from, to, step;
    Block body;
    ForStmt() : Stmt(Kind::For) {}
};

struct ForEachStmt : Stmt {
    ExprPtr var;
    ExprPtr collection;
    Block body;
    ForEachStmt() : Stmt(Kind::ForEach) {}
};

struct DoStmt : Stmt {
    enum class Cond : std::uint8_t { None, PreWhile, PreUntil, PostWhile, PostUntil } cond = Cond::None;
    ExprPtr test;
    Block body;
    DoStmt() : Stmt(Kind::Do) {}
};

struct ExitStmt : Stmt {
    enum class What : std::uint8_t { For, Do, Proc } what = What::Proc;
    ExitStmt() : Stmt(Kind::Exit) {}
};

struct OnErrorStmt : Stmt {
    bool resumeNext = false;
    OnErrorStmt() : Stmt(Kind::OnError) {}
};

struct WithStmt : Stmt {
    ExprPtr object;
    Block body;
    WithStmt() : Stmt(Kind::With) {}
};

struct EraseStmt : Stmt {
    ExprPtr target;
    EraseStmt() : Stmt(Kind::Erase) {}
};

// The text of one piece of added code, kept for error reports.
struct SourceInfo {
    QStringList lines;
    bool optionExplicit = false;
    QString lineText(int line) const {
        return line >= 1 && line <= lines.size() ? lines.at(line - 1) : QString();
    }
};

struct Param {
    QString name;
    bool byVal = false;
};

struct Procedure : std::enable_shared_from_this<Procedure> {
    QString name;
    bool isFunction = false;
    std::vector<Param> params; // slots 0 .. n-1
    int slotCount = 0;
    int resultSlot = -1;
    Block body;
    std::shared_ptr<const SourceInfo> source;
};
using ProcedurePtr = std::shared_ptr<Procedure>;

struct CodeUnit {
    std::shared_ptr<SourceInfo> source;
    Block statements; // the code outside procedures, run when the code is added
    std::vector<ProcedurePtr> procedures;
    QStringList globals; // names declared outside procedures (Dim, Const), created first
    ExprPtr expression;  // set when the unit is an expression to evaluate
};

} // namespace script
