#pragma once
// Errors of the script engine: the exception that carries them through the interpreter and
// host objects, and the error numbers the language uses.
#include <QString>
#include <exception>

namespace script {

namespace err {
// Runtime errors.
constexpr int InvalidCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int SubscriptOutOfRange = 9;
constexpr int ArrayFixed = 10;
constexpr int DivisionByZero = 11;
constexpr int TypeMismatch = 13;
constexpr int OutOfStack = 28;
constexpr int ProcNotDefined = 35;
constexpr int ObjectNotSet = 91;
constexpr int InvalidUseOfNull = 94;
constexpr int ObjectRequired = 424;
constexpr int CannotCreateObject = 429;
constexpr int NoSuchMember = 438;
constexpr int WrongArgCount = 450;
constexpr int NotACollection = 451;
constexpr int VariableUndefined = 500;
constexpr int IllegalAssignment = 501;
constexpr int NameRedefined = 1041;
constexpr int ClassNotDefined = 506;
constexpr int RegExpSyntax = 5017;
constexpr int HostFailure = 440;
constexpr int Timeout = 1099; // the run was stopped by its time or step budget
// Compilation errors.
constexpr int SyntaxError = 1002;
constexpr int ExpectedColon = 1003;
constexpr int ExpectedOpenParen = 1005;
constexpr int ExpectedCloseParen = 1006;
constexpr int ExpectedIdentifier = 1010;
constexpr int ExpectedEquals = 1011;
constexpr int ExpectedIf = 1012;
constexpr int ExpectedTo = 1013;
constexpr int ExpectedEnd = 1014;
constexpr int ExpectedFunction = 1015;
constexpr int ExpectedSub = 1016;
constexpr int ExpectedThen = 1017;
constexpr int ExpectedLoop = 1019;
constexpr int ExpectedNext = 1020;
constexpr int ExpectedWend = 1021;
constexpr int ExpectedSelect = 1022;
constexpr int ExpectedExpression = 1023;
constexpr int ExpectedStatement = 1024;
constexpr int ExpectedEndOfStatement = 1025;
constexpr int ExpectedInteger = 1026;
constexpr int ExpectedWhileUntil = 1028;
constexpr int InvalidCharacter = 1032;
constexpr int UnterminatedString = 1033;
constexpr int InvalidExit = 1039;
constexpr int ExpectedIn = 1046;
constexpr int ExpectedWith = 1054;
constexpr int NotSupported = 1052; // a construct this engine leaves out (classes)
constexpr int TooComplex = 1098;   // nesting beyond what the parser takes
} // namespace err

// The standard description of an error number ("Type mismatch"); empty when unknown.
QString errorDescription(int number);

// A failure inside the engine or a host object. Host objects throw it to raise an error
// in the script (Err.Number, Err.Description); position fields are filled by the engine.
struct ScriptError : std::exception {
    int number = 0;
    QString description;
    QString source;
    int line = 0;     // 1-based; 0 when not known
    int column = 0;   // 1-based; 0 when not known
    QString lineText; // the source line of the failing statement
    bool compile = false;
    bool abort = false; // a stop by the budget: On Error Resume Next does not catch it

    explicit ScriptError(int num, QString desc = {}, QString src = {});
    const char *what() const noexcept override { return "script error"; }
};

[[noreturn]] void throwError(int number);
[[noreturn]] void throwError(int number, const QString &detail);

} // namespace script
