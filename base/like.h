#pragma once
// Like: "?" one character, "*" any run, "#" one digit, "[list]" one character of the list
// (ranges "a-z"), "[!list]" one character not in it. A malformed pattern ("[" without "]",
// a descending range) throws PatternError. Matching takes at most text length x pattern
// length steps, however many "*" the pattern holds.
#include <QString>
#include <utility>
#include <vector>

namespace vb {

bool Like(const QString &text, const QString &pattern, Qt::CaseSensitivity cs = Qt::CaseSensitive);
// True when Like would accept the pattern.
bool IsValidLikePattern(const QString &pattern);
// Escapes the wildcard characters of a literal text so that it matches only itself.
QString EscapeLike(const QString &literal);

// A pattern read once and matched against many texts (watch lists).
class LikePattern {
public:
    // Throws PatternError when the pattern is malformed.
    explicit LikePattern(const QString &pattern, Qt::CaseSensitivity cs = Qt::CaseSensitive);
    bool matches(const QString &text) const;

private:
    struct Token {
        enum Kind { Char, AnyChar, Digit, Set, Star };
        explicit Token(Kind k, char32_t c = 0) : kind(k), ch(c) {}
        Kind kind;
        char32_t ch;                                       // Char (folded when ignoring case)
        bool negated = false;                              // Set
        std::vector<std::pair<char32_t, char32_t>> ranges; // Set: inclusive ranges
    };
    bool tokenMatches(const Token &t, char32_t c) const;

    std::vector<Token> tokens_;
    Qt::CaseSensitivity cs_;
};

} // namespace vb
