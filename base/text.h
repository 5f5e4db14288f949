#pragma once
// Text rules: the system's case-insensitive text comparison, and the search and replace
// routines in their text-compare and binary-compare forms.
#include <QString>

namespace vb {

enum class Compare { Binary, Text };

// -1, 0 or 1. Text comparison ignores case (Unicode case folding).
int StrComp(const QString &a, const QString &b, Compare mode = Compare::Text);
inline bool TextEqual(const QString &a, const QString &b) {
    return StrComp(a, b) == 0;
}

// InStr: 1-based position of find in text from start (1-based), 0 when absent; an empty find
// gives start. A start below 1 throws InvalidCallError.
int InStr(int start, const QString &text, const QString &find, Compare mode = Compare::Binary);
// InStrRev: 1-based position of the last find lying wholly within the first start characters
// (-1 = the whole text); 0 when absent or when start is past the end.
int InStrRev(const QString &text, const QString &find, int start = -1, Compare mode = Compare::Binary);

// Replace: every non-overlapping occurrence, left to right, from start (1-based; the result
// begins at start as the language's Replace does; "" when start is past the end), at most count
// replacements (-1 = all). A start below 1 or a count below -1 throws InvalidCallError.
QString Replace(const QString &text, const QString &find, const QString &with, int start = 1, int count = -1,
                Compare mode = Compare::Binary);
// Case-insensitive Replace of the whole text.
inline QString ReplaceText(const QString &text, const QString &find, const QString &with) {
    return Replace(text, find, with, 1, -1, Compare::Text);
}

// Trim: blanks (space characters only) removed at both ends; LTrim, RTrim one end.
QString Trim(const QString &s);
QString LTrim(const QString &s);
QString RTrim(const QString &s);

} // namespace vb
