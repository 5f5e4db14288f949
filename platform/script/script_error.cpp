#include "platform/script/script_error.h"

#include <QHash>

namespace script {

QString errorDescription(int number) {
    static const QHash<int, const char *> texts = {
        {err::InvalidCall, "Invalid procedure call or argument"},
        {err::Overflow, "Overflow"},
        {err::OutOfMemory, "Out of memory"},
        {err::SubscriptOutOfRange, "Subscript out of range"},
        {err::ArrayFixed, "This array is fixed or temporarily locked"},
        {err::DivisionByZero, "Division by zero"},
        {err::TypeMismatch, "Type mismatch"},
        {err::OutOfStack, "Out of stack space"},
        {err::ProcNotDefined, "Sub or Function not defined"},
        {err::ObjectNotSet, "Object variable not set"},
        {err::InvalidUseOfNull, "Invalid use of Null"},
        {err::ObjectRequired, "Object required"},
        {err::CannotCreateObject, "ActiveX component can't create object"},
        {err::NoSuchMember, "Object doesn't support this property or method"},
        {err::WrongArgCount, "Wrong number of arguments or invalid property assignment"},
        {err::NotACollection, "Object not a collection"},
        {err::VariableUndefined, "Variable is undefined"},
        {err::IllegalAssignment, "Illegal assignment"},
        {err::NameRedefined, "Name redefined"},
        {err::ClassNotDefined, "Class not defined"},
        {err::RegExpSyntax, "Syntax error in regular expression"},
        {err::HostFailure, "Automation error"},
        {err::Timeout, "Script timed out"},
        {err::SyntaxError, "Syntax error"},
        {err::ExpectedColon, "Expected ':'"},
        {err::ExpectedOpenParen, "Expected '('"},
        {err::ExpectedCloseParen, "Expected ')'"},
        {err::ExpectedIdentifier, "Expected identifier"},
        {err::ExpectedEquals, "Expected '='"},
        {err::ExpectedIf, "Expected 'If'"},
        {err::ExpectedTo, "Expected 'To'"},
        {err::ExpectedEnd, "Expected 'End'"},
        {err::ExpectedFunction, "Expected 'Function'"},
        {err::ExpectedSub, "Expected 'Sub'"},
        {err::ExpectedThen, "Expected 'Then'"},
        {err::ExpectedLoop, "Expected 'Loop'"},
        {err::ExpectedNext, "Expected 'Next'"},
        {err::ExpectedWend, "Expected 'Wend'"},
        {err::ExpectedSelect, "Expected 'Select'"},
        {err::ExpectedExpression, "Expected expression"},
        {err::ExpectedStatement, "Expected statement"},
        {err::ExpectedEndOfStatement, "Expected end of statement"},
        {err::ExpectedInteger, "Expected integer constant"},
        {err::ExpectedWhileUntil, "Expected 'While', 'Until' or end of statement"},
        {err::InvalidCharacter, "Invalid character"},
        {err::UnterminatedString, "Unterminated string constant"},
        {err::InvalidExit, "Invalid 'exit' statement"},
        {err::ExpectedIn, "Expected 'In'"},
        {err::ExpectedWith, "Expected 'With'"},
        {err::NotSupported, "Classes are not supported"},
        {err::TooComplex, "Expression too complex"},
    };
    const auto it = texts.constFind(number);
    return it == texts.cend() ? QString() : QString::fromLatin1(*it);
}

ScriptError::ScriptError(int num, QString desc, QString src)
    : number(num), description(std::move(desc)), source(std::move(src)) {
    if (description.isEmpty()) description = errorDescription(num);
    if (description.isEmpty()) description = QStringLiteral("Unknown runtime error");
}

void throwError(int number) {
    throw ScriptError(number);
}

void throwError(int number, const QString &detail) {
    throw ScriptError(number, errorDescription(number) + QStringLiteral(": '") + detail + u'\'');
}

} // namespace script
