#pragma once
// Splits script text into tokens: names (with their keyword), literals, operators, and the
// statement separators (line ends and ":"). Comments and line continuations vanish here.
#include "platform/script/value.h"

#include <QString>
#include <vector>

namespace script {

enum class Kw : std::uint8_t {
    None,
    And,
    ByRef,
    ByVal,
    Call,
    Case,
    Class,
    Const,
    Dim,
    Do,
    Each,
    Else,
    ElseIf,
    Empty,
    End,
    Eqv,
    Erase,
    Error,
    Exit,
    Explicit,
    False,
    For,
    Function,
    Get,
    GoTo,
    If,
    Imp,
    In,
    Is,
    Let,
    Loop,
    Mod,
    New,
    Next,
    Not,
    Nothing,
    Null,
    On,
    Option,
    Or,
    Preserve,
    Private,
    Property,
    Public,
    ReDim,
    Resume,
    Select,
    Set,
    Step,
    Sub,
    Then,
    To,
    True,
    Until,
    Wend,
    While,
    With,
    Xor,
};

enum class Tok : std::uint8_t { End, Newline, Colon, Name, Number, String, Date, Op };

struct Token {
    Tok kind = Tok::End;
    Kw kw = Kw::None;
    QString text; // the name as written, or the operator
    Value value;  // literals
    int line = 1;
    int column = 1;
    bool spaceBefore = false; // blanks before it: " .name" inside With starts a new operand
};

// Throws ScriptError (compile) for an invalid character, an unterminated string or date.
std::vector<Token> tokenize(const QString &source);

} // namespace script
