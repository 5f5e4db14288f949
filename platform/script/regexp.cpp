#include "platform/script/regexp.h"

#include "platform/script/engine.h"
#include "platform/script/script_error.h"

namespace script {

namespace {

// Matches a search may collect (each becomes a match object of its own), and the work one
// match attempt counts besides the characters it went through.
constexpr std::size_t kMaxMatches = kMaxValueBytes / (sizeof(RegExp::Match) + sizeof(Value));
constexpr qint64 kMatchWork = 16;

const QString kLineBreaks = QStringLiteral("\\n\\r\\x{2028}\\x{2029}");

bool isHex(QChar c) {
    return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f');
}

// Copies the escape at p[i] ("\x"), turning "\uXXXX" into "\x{XXXX}"; returns the next index.
qsizetype copyEscape(const QString &p, qsizetype i, QString &out) {
    if (i + 1 >= p.size()) {
        out += QStringLiteral("\\\\"); // a trailing backslash stands for itself
        return i + 1;
    }
    const QChar c = p.at(i + 1);
    if (c == u'u' && i + 5 < p.size() && isHex(p.at(i + 2)) && isHex(p.at(i + 3)) && isHex(p.at(i + 4)) &&
        isHex(p.at(i + 5))) {
        out += QStringLiteral("\\x{") + p.mid(i + 2, 4) + u'}';
        return i + 6;
    }
    out += u'\\';
    out += c;
    return i + 2;
}

class MatchObject : public HostObject {
public:
    explicit MatchObject(RegExp::Match m) : m_(std::move(m)) {}
    QString className() const override { return QStringLiteral("IMatch2"); }
    QString defaultMember() const override { return QStringLiteral("Value"); }
    Value getProperty(const QString &name, Args &args) override;

private:
    RegExp::Match m_;
};

class ItemList : public HostObject {
public:
    ItemList(QString className, std::vector<Value> items)
        : className_(std::move(className)), items_(std::move(items)) {}
    QString className() const override { return className_; }
    QString defaultMember() const override { return QStringLiteral("Item"); }
    Value getProperty(const QString &name, Args &args) override {
        const QString n = name.toLower();
        if (n == QLatin1String("count")) {
            expectArgs(args, 0, 0);
            return Value::fromLong(static_cast<std::int32_t>(items_.size()));
        }
        if (n == QLatin1String("item")) {
            expectArgs(args, 1, 1);
            const std::int32_t i = args[0].toLong();
            if (i < 0 || static_cast<std::size_t>(i) >= items_.size()) throwError(err::InvalidCall);
            return items_[static_cast<std::size_t>(i)];
        }
        return HostObject::getProperty(name, args);
    }
    bool enumerate(std::vector<Value> &items) override {
        items = items_;
        return true;
    }

private:
    QString className_;
    std::vector<Value> items_;
};

Value MatchObject::getProperty(const QString &name, Args &args) {
    const QString n = name.toLower();
    if (n == QLatin1String("value")) return Value(m_.value);
    if (n == QLatin1String("firstindex")) return Value::fromLong(m_.firstIndex);
    if (n == QLatin1String("length")) return Value::fromLong(m_.length);
    if (n == QLatin1String("submatches")) {
        std::vector<Value> subs;
        for (const auto &s : m_.subMatches) subs.push_back(s ? Value(*s) : Value());
        auto list = std::make_shared<ItemList>(QStringLiteral("ISubMatches"), std::move(subs));
        if (args.empty()) return Value(std::static_pointer_cast<HostObject>(list));
        return list->getProperty(QStringLiteral("Item"), args);
    }
    return HostObject::getProperty(name, args);
}

} // namespace

QString translatePattern(const QString &p, bool multiLine) {
    QString out;
    out.reserve(p.size() + 16);
    qsizetype i = 0;
    while (i < p.size()) {
        const QChar c = p.at(i);
        if (c == u'\\') {
            i = copyEscape(p, i, out);
        } else if (c == u'[') {
            // A character class: copied, with its escapes; "[]" matches nothing, "[^]" anything.
            if (p.mid(i, 2) == QLatin1String("[]")) {
                out += QStringLiteral("(?!)");
                i += 2;
                continue;
            }
            if (p.mid(i, 3) == QLatin1String("[^]")) {
                out += QStringLiteral("[\\s\\S]");
                i += 3;
                continue;
            }
            out += c;
            ++i;
            if (i < p.size() && p.at(i) == u'^') out += p.at(i++);
            while (i < p.size() && p.at(i) != u']') {
                if (p.at(i) == u'\\')
                    i = copyEscape(p, i, out);
                else if (p.at(i) == u'[')
                    out += QStringLiteral("\\["), ++i;
                else
                    out += p.at(i++);
            }
            if (i < p.size()) out += p.at(i++);
        } else if (c == u'.') {
            out += QStringLiteral("[^") + kLineBreaks + u']';
            ++i;
        } else if (c == u'^') {
            out += multiLine ? QStringLiteral("(?:^|(?<=[") + kLineBreaks + QStringLiteral("]))")
                             : QStringLiteral("^");
            ++i;
        } else if (c == u'$') {
            out += multiLine ? QStringLiteral("(?=[") + kLineBreaks + QStringLiteral("]|\\z)")
                             : QStringLiteral("\\z");
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The compiled form stays while pattern and options stay: one object used for the same
// pattern at every poll compiles it once.
void RegExp::setPattern(const QString &p) {
    if (p == pattern_) return;
    pattern_ = p;
    re_.reset();
}

void RegExp::setIgnoreCase(bool on) {
    if (on == ignoreCase_) return;
    ignoreCase_ = on;
    re_.reset();
}

void RegExp::setMultiLine(bool on) {
    if (on == multiLine_) return;
    multiLine_ = on;
    re_.reset();
}

const QRegularExpression &RegExp::compiled() {
    if (!re_) {
        QRegularExpression::PatternOptions opts = QRegularExpression::NoPatternOption;
        if (ignoreCase_) opts |= QRegularExpression::CaseInsensitiveOption;
        QRegularExpression re(translatePattern(pattern_, multiLine_), opts);
        if (!re.isValid()) throwError(err::RegExpSyntax);
        re_ = re;
    }
    return *re_;
}

bool RegExp::test(const QString &text) {
    const bool hit = compiled().match(text).hasMatch();
    chargeWork(text.size());
    checkTimeLimit();
    return hit;
}

std::vector<RegExp::Match> RegExp::execute(const QString &text) {
    const QRegularExpression &re = compiled();
    std::vector<Match> out;
    qsizetype pos = 0;
    // The text is checked as UTF-16 at the first match only: checking it again at every match
    // would take time in the square of its length.
    QRegularExpression::MatchOptions options = QRegularExpression::NoMatchOption;
    while (pos <= text.size()) {
        const QRegularExpressionMatch m = re.match(text, pos, QRegularExpression::NormalMatch, options);
        options = QRegularExpression::DontCheckSubjectStringMatchOption;
        // A match may backtrack for long over a short stretch: the clock is read each time.
        chargeWork((m.hasMatch() ? m.capturedEnd(0) : text.size()) - pos + kMatchWork);
        checkTimeLimit();
        if (!m.hasMatch()) break;
        Match r;
        r.value = m.captured(0);
        r.firstIndex = static_cast<int>(m.capturedStart(0));
        r.length = static_cast<int>(m.capturedLength(0));
        for (int g = 1; g <= re.captureCount(); ++g) {
            if (m.capturedStart(g) < 0)
                r.subMatches.emplace_back(std::nullopt);
            else
                r.subMatches.emplace_back(m.captured(g));
        }
        if (out.size() + 1 >= kMaxMatches) throwError(err::OutOfMemory);
        out.push_back(std::move(r));
        if (!global_) break;
        pos = m.capturedEnd(0) + (m.capturedLength(0) == 0 ? 1 : 0);
    }
    return out;
}

QString RegExp::replace(const QString &text, const QString &replacement) {
    const std::vector<Match> matches = execute(text);
    QString out;
    qsizetype last = 0;
    for (const Match &m : matches) {
        if (out.size() + (m.firstIndex - last) > kMaxStringLength) throwError(err::OutOfMemory);
        out += QStringView(text).mid(last, m.firstIndex - last);
        chargeWork(m.firstIndex - last + replacement.size());
        const int groups = static_cast<int>(m.subMatches.size());
        for (qsizetype i = 0; i < replacement.size(); ++i) {
            const QChar c = replacement.at(i);
            if (c != u'$' || i + 1 >= replacement.size()) {
                out += c;
                continue;
            }
            const QChar n = replacement.at(i + 1);
            if (n == u'$') {
                out += u'$';
                ++i;
            } else if (n == u'&') {
                out += m.value;
                ++i;
            } else if (n == u'`') {
                out += QStringView(text).left(m.firstIndex);
                ++i;
            } else if (n == u'\'') {
                out += QStringView(text).mid(m.firstIndex + m.length);
                ++i;
            } else if (n.isDigit()) {
                int g = n.digitValue();
                qsizetype used = 1;
                if (i + 2 < replacement.size() && replacement.at(i + 2).isDigit()) {
                    const int two = g * 10 + replacement.at(i + 2).digitValue();
                    if (two >= 1 && two <= groups) g = two, used = 2;
                }
                if (g >= 1 && g <= groups) {
                    if (m.subMatches[g - 1]) out += *m.subMatches[g - 1];
                    i += used;
                } else {
                    out += c;
                }
            } else {
                out += c;
            }
            if (out.size() > kMaxStringLength) throwError(err::OutOfMemory);
        }
        last = m.firstIndex + m.length;
    }
    if (out.size() + (text.size() - last) > kMaxStringLength) throwError(err::OutOfMemory);
    out += QStringView(text).mid(last);
    return out;
}

bool RegExp::hasMember(const QString &name) const {
    static const QStringList names = {QStringLiteral("pattern"), QStringLiteral("ignorecase"),
                                      QStringLiteral("global"),  QStringLiteral("multiline"),
                                      QStringLiteral("test"),    QStringLiteral("execute"),
                                      QStringLiteral("replace")};
    return names.contains(name.toLower());
}

Value RegExp::getProperty(const QString &name, Args &args) {
    const QString n = name.toLower();
    if (n == QLatin1String("pattern")) return Value(pattern_);
    if (n == QLatin1String("ignorecase")) return Value::fromBool(ignoreCase_);
    if (n == QLatin1String("global")) return Value::fromBool(global_);
    if (n == QLatin1String("multiline")) return Value::fromBool(multiLine_);
    if (n == QLatin1String("test")) {
        expectArgs(args, 1, 1);
        return Value::fromBool(test(args[0].toText()));
    }
    if (n == QLatin1String("execute")) {
        expectArgs(args, 1, 1);
        std::vector<Value> items;
        for (Match &m : execute(args[0].toText()))
            items.emplace_back(
                std::static_pointer_cast<HostObject>(std::make_shared<MatchObject>(std::move(m))));
        return Value(std::static_pointer_cast<HostObject>(
            std::make_shared<ItemList>(QStringLiteral("IMatchCollection2"), std::move(items))));
    }
    if (n == QLatin1String("replace")) {
        expectArgs(args, 2, 2);
        return Value(replace(args[0].toText(), args[1].toText()));
    }
    return HostObject::getProperty(name, args);
}

void RegExp::setProperty(const QString &name, const Args &args, const Value &value, bool isSet) {
    const QString n = name.toLower();
    if (n == QLatin1String("pattern"))
        setPattern(value.toText());
    else if (n == QLatin1String("ignorecase"))
        setIgnoreCase(value.toBool());
    else if (n == QLatin1String("global"))
        setGlobal(value.toBool());
    else if (n == QLatin1String("multiline"))
        setMultiLine(value.toBool());
    else
        HostObject::setProperty(name, args, value, isSet);
}

} // namespace script
