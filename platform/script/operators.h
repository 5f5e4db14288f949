#pragma once
// The operators of the language with its conversions: result types that widen from Byte to
// Integer, Long and Double as values need, Null that propagates, strings that compare
// after all numbers.
#include "platform/script/ast.h"
#include "platform/script/value.h"

namespace script {

// a op b for every binary operator except Is. Objects are read through their default member.
Value binaryOp(BinOp op, const Value &a, const Value &b);
Value negate(const Value &a);
Value logicalNot(const Value &a);
// -1, 0 or 1; Null when either side is Null (returned through isNull).
int compareValues(const Value &a, const Value &b, bool &isNull, bool textCompare = false);
// Object identity for "Is"; both sides must be objects.
bool sameObject(const Value &a, const Value &b);
// The truth of a condition (If, While): Null and Empty count as False.
bool isTrue(const Value &v);

} // namespace script
