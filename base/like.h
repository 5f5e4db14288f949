#pragma once
// Like: "?" one character, "*" any run, "#" one digit, "[list]" one character of the list
// (ranges "a-z"), "[!list]" one character not in it. A malformed pattern ("[" without "]",
// a descending range) throws PatternError.
#include <QString>

namespace vb {

bool Like(const QString &text, const QString &pattern, Qt::CaseSensitivity cs = Qt::CaseSensitive);
// True when Like would accept the pattern.
bool IsValidLikePattern(const QString &pattern);
// Escapes the wildcard characters of a literal text so that it matches only itself.
QString EscapeLike(const QString &literal);

} // namespace vb
