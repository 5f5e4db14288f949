#include "platform/script/lexer.h"

#include "platform/script/dates.h"
#include "platform/script/script_error.h"

#include <QHash>
#include <cmath>

namespace script {

static Kw keywordOf(const QString &lower) {
    static const QHash<QString, Kw> table = [] {
        QHash<QString, Kw> t;
        const std::pair<const char *, Kw> list[] = {
            {"and", Kw::And},
            {"byref", Kw::ByRef},
            {"byval", Kw::ByVal},
            {"call", Kw::Call},
            {"case", Kw::Case},
            {"class", Kw::Class},
            {"const", Kw::Const},
            {"dim", Kw::Dim},
            {"do", Kw::Do},
            {"each", Kw::Each},
            {"else", Kw::Else},
            {"elseif", Kw::ElseIf},
            {"empty", Kw::Empty},
            {"end", Kw::End},
            {"eqv", Kw::Eqv},
            {"erase", Kw::Erase},
            {"error", Kw::Error},
            {"exit", Kw::Exit},
            {"explicit", Kw::Explicit},
            {"false", Kw::False},
            {"for", Kw::For},
            {"function", Kw::Function},
            {"get", Kw::Get},
            {"goto", Kw::GoTo},
            {"if", Kw::If},
            {"imp", Kw::Imp},
            {"in", Kw::In},
            {"is", Kw::Is},
            {"let", Kw::Let},
            {"loop", Kw::Loop},
            {"mod", Kw::Mod},
            {"new", Kw::New},
            {"next", Kw::Next},
            {"not", Kw::Not},
            {"nothing", Kw::Nothing},
            {"null", Kw::Null},
            {"on", Kw::On},
            {"option", Kw::Option},
            {"or", Kw::Or},
            {"preserve", Kw::Preserve},
            {"private", Kw::Private},
            {"property", Kw::Property},
            {"public", Kw::Public},
            {"redim", Kw::ReDim},
            {"resume", Kw::Resume},
            {"select", Kw::Select},
            {"set", Kw::Set},
            {"step", Kw::Step},
            {"sub", Kw::Sub},
            {"then", Kw::Then},
            {"to", Kw::To},
            {"true", Kw::True},
            {"until", Kw::Until},
            {"wend", Kw::Wend},
            {"while", Kw::While},
            {"with", Kw::With},
            {"xor", Kw::Xor},
        };
        for (const auto &[name, kw] : list) t.insert(QString::fromLatin1(name), kw);
        return t;
    }();
    return table.value(lower, Kw::None);
}

namespace {

class Lexer {
public:
    explicit Lexer(const QString &s) : src_(s) {}

    std::vector<Token> run() {
        std::vector<Token> out;
        while (true) {
            const qsizetype before = pos_;
            skipBlanks();
            Token t;
            t.spaceBefore = pos_ != before;
            t.line = line_;
            t.column = static_cast<int>(pos_ - lineStart_) + 1;
            if (pos_ >= src_.size()) {
                t.kind = Tok::End;
                out.push_back(t);
                return out;
            }
            const QChar c = src_.at(pos_);
            if (c == u'\r' || c == u'\n') {
                newline();
                t.kind = Tok::Newline;
            } else if (c == u':') {
                ++pos_;
                t.kind = Tok::Colon;
            } else if (c == u'\'') {
                skipToLineEnd();
                continue;
            } else if (c.isLetter()) {
                readName(t);
                if (t.kw == Kw::None && t.text.compare(QLatin1String("rem"), Qt::CaseInsensitive) == 0) {
                    skipToLineEnd();
                    continue;
                }
            } else if (c.isDigit() || (c == u'.' && peek(1).isDigit() && !afterOperand(out))) {
                readNumber(t);
            } else if (c == u'&' && radixFollows()) {
                readRadix(t);
            } else if (c == u'"') {
                readString(t);
            } else if (c == u'#') {
                readDate(t);
            } else if (c == u'[') {
                readBracketName(t);
            } else {
                readOperator(t);
            }
            out.push_back(std::move(t));
        }
    }

private:
    QChar peek(qsizetype k) const { return pos_ + k < src_.size() ? src_.at(pos_ + k) : QChar(); }

    bool radixFollows() const {
        const QChar k = peek(1).toUpper(), d = peek(2).toLower();
        if (k == u'H') return d.isDigit() || (d >= u'a' && d <= u'f');
        return k == u'O' && d >= u'0' && d <= u'7';
    }

    static bool afterOperand(const std::vector<Token> &out) {
        if (out.empty()) return false;
        const Token &p = out.back();
        return (p.kind == Tok::Name && p.kw == Kw::None) ||
               (p.kind == Tok::Op && p.text == QLatin1String(")"));
    }

    [[noreturn]] void fail(int number) {
        ScriptError e(number);
        e.compile = true;
        e.line = line_;
        e.column = static_cast<int>(pos_ - lineStart_) + 1;
        throw e;
    }

    void skipBlanks() {
        while (pos_ < src_.size()) {
            const QChar c = src_.at(pos_);
            if (c == u' ' || c == u'\t' || c == QChar(0xA0) || c == u'\f' || c == u'\v') {
                ++pos_;
            } else if (c == u'_' && continuationFollows()) {
                ++pos_;
                while (pos_ < src_.size() && (src_.at(pos_) == u' ' || src_.at(pos_) == u'\t')) ++pos_;
                newline();
            } else {
                return;
            }
        }
    }

    bool continuationFollows() const {
        qsizetype k = pos_ + 1;
        while (k < src_.size() && (src_.at(k) == u' ' || src_.at(k) == u'\t')) ++k;
        return k < src_.size() && (src_.at(k) == u'\r' || src_.at(k) == u'\n');
    }

    void newline() {
        if (src_.at(pos_) == u'\r' && peek(1) == u'\n') ++pos_;
        ++pos_;
        ++line_;
        lineStart_ = pos_;
    }

    void skipToLineEnd() {
        while (pos_ < src_.size() && src_.at(pos_) != u'\r' && src_.at(pos_) != u'\n') ++pos_;
    }

    void readName(Token &t) {
        const qsizetype start = pos_;
        while (pos_ < src_.size() && (src_.at(pos_).isLetterOrNumber() || src_.at(pos_) == u'_')) ++pos_;
        t.kind = Tok::Name;
        t.text = src_.mid(start, pos_ - start);
        t.kw = keywordOf(t.text.toLower());
    }

    void readBracketName(Token &t) {
        const qsizetype start = ++pos_;
        while (pos_ < src_.size() && src_.at(pos_) != u']' && src_.at(pos_) != u'\n') ++pos_;
        if (pos_ >= src_.size() || src_.at(pos_) != u']') fail(err::InvalidCharacter);
        t.kind = Tok::Name;
        t.text = src_.mid(start, pos_ - start);
        ++pos_;
    }

    void readNumber(Token &t) {
        const qsizetype start = pos_;
        bool real = false;
        while (pos_ < src_.size() && src_.at(pos_).isDigit()) ++pos_;
        if (pos_ < src_.size() && src_.at(pos_) == u'.') {
            real = true;
            ++pos_;
            while (pos_ < src_.size() && src_.at(pos_).isDigit()) ++pos_;
        }
        if (pos_ < src_.size() && src_.at(pos_).toUpper() == u'E' &&
            (peek(1).isDigit() || ((peek(1) == u'+' || peek(1) == u'-') && peek(2).isDigit()))) {
            real = true;
            pos_ += 2;
            while (pos_ < src_.size() && src_.at(pos_).isDigit()) ++pos_;
        }
        const double d = src_.mid(start, pos_ - start).toDouble();
        if (!std::isfinite(d)) fail(err::Overflow);
        t.kind = Tok::Number;
        t.value =
            real || d > 2147483647.0 ? Value::fromDouble(d) : Value::fromWhole(static_cast<std::int64_t>(d));
    }

    void readRadix(Token &t) {
        ++pos_;
        const int radix = src_.at(pos_).toUpper() == u'H' ? 16 : 8;
        ++pos_;
        std::uint64_t n = 0;
        qsizetype digits = 0;
        while (pos_ < src_.size()) {
            const QChar c = src_.at(pos_).toLower();
            int d = -1;
            if (c >= u'0' && c <= u'9')
                d = c.unicode() - u'0';
            else if (c >= u'a' && c <= u'f')
                d = c.unicode() - u'a' + 10;
            if (d < 0 || d >= radix) break;
            n = n * radix + d;
            if (n > 0xFFFFFFFFull) fail(err::Overflow);
            ++pos_, ++digits;
        }
        if (digits == 0) fail(err::SyntaxError);
        if (pos_ < src_.size() && src_.at(pos_) == u'&') ++pos_; // a Long marker
        t.kind = Tok::Number;
        t.value = n <= 0xFFFF ? Value::fromInt(static_cast<std::int16_t>(n))
                              : Value::fromLong(static_cast<std::int32_t>(static_cast<std::uint32_t>(n)));
    }

    void readString(Token &t) {
        QString s;
        ++pos_;
        while (true) {
            if (pos_ >= src_.size() || src_.at(pos_) == u'\r' || src_.at(pos_) == u'\n')
                fail(err::UnterminatedString);
            const QChar c = src_.at(pos_++);
            if (c == u'"') {
                if (pos_ < src_.size() && src_.at(pos_) == u'"') {
                    s += u'"';
                    ++pos_;
                    continue;
                }
                break;
            }
            s += c;
        }
        t.kind = Tok::String;
        t.value = Value(s);
    }

    void readDate(Token &t) {
        const qsizetype start = ++pos_;
        while (pos_ < src_.size() && src_.at(pos_) != u'#' && src_.at(pos_) != u'\n') ++pos_;
        if (pos_ >= src_.size() || src_.at(pos_) != u'#') fail(err::SyntaxError);
        double serial = 0;
        if (!dates::parse(src_.mid(start, pos_ - start), serial)) fail(err::SyntaxError);
        ++pos_;
        t.kind = Tok::Date;
        t.value = Value::fromDate(serial);
    }

    void readOperator(Token &t) {
        static const char *const twoChar[] = {"<>", "<=", ">=", "=<", "=>", "><"};
        const QChar c = src_.at(pos_);
        for (const char *op : twoChar) {
            if (c == QLatin1Char(op[0]) && peek(1) == QLatin1Char(op[1])) {
                t.kind = Tok::Op;
                t.text = QString::fromLatin1(op);
                if (t.text == QLatin1String("=<")) t.text = QStringLiteral("<=");
                if (t.text == QLatin1String("=>")) t.text = QStringLiteral(">=");
                if (t.text == QLatin1String("><")) t.text = QStringLiteral("<>");
                pos_ += 2;
                return;
            }
        }
        static const QString single = QStringLiteral("()=<>+-*/\\^&,.");
        if (!single.contains(c)) fail(err::InvalidCharacter);
        t.kind = Tok::Op;
        t.text = QString(c);
        ++pos_;
    }

    const QString &src_;
    qsizetype pos_ = 0;
    qsizetype lineStart_ = 0;
    int line_ = 1;
};

} // namespace

std::vector<Token> tokenize(const QString &source) {
    return Lexer(source).run();
}

} // namespace script
