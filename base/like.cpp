#include "base/like.h"

#include "base/errors.h"

#include <QList>

namespace vb {
namespace {

std::vector<char32_t> codePoints(const QString &s) {
    std::vector<char32_t> out;
    out.reserve(size_t(s.size()));
    for (const char32_t c : s.toUcs4()) out.push_back(c);
    return out;
}

} // namespace

LikePattern::LikePattern(const QString &pattern, Qt::CaseSensitivity cs) : cs_(cs) {
    const std::vector<char32_t> p = codePoints(pattern);
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = p[i];
        if (c == U'*') {
            if (tokens_.empty() || tokens_.back().kind != Token::Star) tokens_.emplace_back(Token::Star);
        } else if (c == U'?') {
            tokens_.emplace_back(Token::AnyChar);
        } else if (c == U'#') {
            tokens_.emplace_back(Token::Digit);
        } else if (c == U'[') {
            Token set(Token::Set);
            size_t j = i + 1;
            if (j < n && p[j] == U'!') {
                set.negated = true;
                ++j;
            }
            // Inside a list "[" is literal, "-" is literal first or last, "]" ends the list.
            while (j < n && p[j] != U']') {
                if (j + 2 < n && p[j + 1] == U'-' && p[j + 2] != U']') {
                    if (p[j] > p[j + 2]) throw PatternError();
                    set.ranges.emplace_back(p[j], p[j + 2]);
                    j += 3;
                } else {
                    set.ranges.emplace_back(p[j], p[j]);
                    ++j;
                }
            }
            if (j >= n) throw PatternError();
            i = j;
            // "[]" stands for no character at all; "[!]" for any one character.
            if (set.ranges.empty() && !set.negated) continue;
            tokens_.push_back(std::move(set));
        } else {
            tokens_.emplace_back(Token::Char, cs_ == Qt::CaseInsensitive ? QChar::toCaseFolded(c) : c);
        }
    }
}

bool LikePattern::tokenMatches(const Token &t, char32_t c) const {
    switch (t.kind) {
    case Token::AnyChar:
        return true;
    case Token::Digit:
        return c >= U'0' && c <= U'9';
    case Token::Char:
        return t.ch == c;
    case Token::Set: {
        // c is already folded when ignoring case; a range written in either case still applies.
        const char32_t forms[] = {c, QChar::toLower(c), QChar::toUpper(c)};
        const int nForms = cs_ == Qt::CaseInsensitive ? 3 : 1;
        bool in = false;
        for (const auto &[lo, hi] : t.ranges) {
            for (int f = 0; f < nForms && !in; ++f) in = forms[f] >= lo && forms[f] <= hi;
            if (in) break;
        }
        return in != t.negated;
    }
    case Token::Star:
        break;
    }
    return false;
}

bool LikePattern::matches(const QString &text) const {
    std::vector<char32_t> s = codePoints(text);
    if (cs_ == Qt::CaseInsensitive)
        for (char32_t &c : s) c = QChar::toCaseFolded(c);
    // Every token but "*" takes exactly one character, so on a mismatch it is enough to let
    // the last "*" take one more character: no deeper backtracking can find another match.
    const size_t n = s.size(), m = tokens_.size();
    size_t ti = 0, pi = 0;
    size_t starPi = m, starTi = 0;
    while (ti < n) {
        if (pi < m && tokens_[pi].kind == Token::Star) {
            starPi = pi++;
            starTi = ti;
        } else if (pi < m && tokenMatches(tokens_[pi], s[ti])) {
            ++pi;
            ++ti;
        } else if (starPi < m) {
            pi = starPi + 1;
            ti = ++starTi;
        } else {
            return false;
        }
    }
    while (pi < m && tokens_[pi].kind == Token::Star) ++pi;
    return pi == m;
}

bool Like(const QString &text, const QString &pattern, Qt::CaseSensitivity cs) {
    return LikePattern(pattern, cs).matches(text);
}

bool IsValidLikePattern(const QString &pattern) {
    try {
        LikePattern p(pattern);
        return true;
    } catch (const PatternError &) {
        return false;
    }
}

QString EscapeLike(const QString &literal) {
    QString out;
    out.reserve(literal.size());
    for (const QChar c : literal) {
        if (c == u'[' || c == u'?' || c == u'*' || c == u'#')
            out += u'[' + QString(c) + u']';
        else
            out += c;
    }
    return out;
}

} // namespace vb
