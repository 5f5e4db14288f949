#pragma once
// The language's built-in functions and constants, found by lower-case name.
#include "platform/script/value.h"

#include <vector>

namespace script {

class Engine;

struct Builtin {
    const char *name; // lower case
    int minArgs;
    int maxArgs;
    Value (*fn)(Engine &, Args &); // null for a constant
    Value constant = {};
};

const Builtin *findBuiltin(const QString &lower);

// The tables, one per group of functions.
void addTextBuiltins(std::vector<Builtin> &table);
void addConversionBuiltins(std::vector<Builtin> &table);
void addDateBuiltins(std::vector<Builtin> &table);
void addMiscBuiltins(std::vector<Builtin> &table);

// Shared helpers of the tables.
bool given(const Args &args, std::size_t i);
// A text argument; Null is an error unless the function passes Null through.
QString textArg(const Args &args, std::size_t i);
int compareModeArg(const Args &args, std::size_t i); // 0 binary, 1 text
Value checkedText(QString s);
// A date argument: a Date, a number as its serial, or a date text; Type mismatch otherwise.
double dateArgument(const Value &v);
// Windows-1252, the single-byte code page behind Chr and Asc.
QChar charOfByte(int code);
int byteOfChar(QChar c);

} // namespace script
