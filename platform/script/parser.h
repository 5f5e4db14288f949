#pragma once
// Turns script text into a code unit. Failures throw ScriptError with compile set and the
// position of the offending token.
#include "platform/script/ast.h"

#include <memory>

namespace script {

// Statements and procedures, as AddCode and ExecuteStatement take them.
std::shared_ptr<CodeUnit> parseCode(const QString &text);
// One expression, as Eval takes it.
std::shared_ptr<CodeUnit> parseExpression(const QString &text);

} // namespace script
