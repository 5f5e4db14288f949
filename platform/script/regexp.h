#pragma once
// The regular-expression object of scripts (New RegExp, CreateObject("VBScript.RegExp")),
// also used directly from C++. Patterns use the script language's syntax: "." and "$"
// stop at line breaks of any kind, "$" without MultiLine matches only at the very end,
// "\uXXXX" names a character. Matching runs on QRegularExpression.
#include "platform/script/host_object.h"

#include <QRegularExpression>
#include <optional>

namespace script {

class RegExp : public HostObject {
public:
    struct Match {
        QString value;
        int firstIndex = 0; // 0-based, in UTF-16 units
        int length = 0;
        std::vector<std::optional<QString>> subMatches; // nullopt: the group took no part
    };

    const QString &pattern() const { return pattern_; }
    void setPattern(const QString &p);
    bool ignoreCase() const { return ignoreCase_; }
    void setIgnoreCase(bool on);
    bool global() const { return global_; }
    void setGlobal(bool on) { global_ = on; }
    bool multiLine() const { return multiLine_; }
    void setMultiLine(bool on);

    // These throw ScriptError (Syntax error in regular expression) for an invalid pattern.
    bool test(const QString &text);
    // The first match, or with Global all of them.
    std::vector<Match> execute(const QString &text);
    // Replaces the first match, or with Global every one; "$1".."$99", "$&", "$`", "$'" and
    // "$$" in the replacement stand for the groups, the match, the text before and after it,
    // and a dollar sign.
    QString replace(const QString &text, const QString &replacement);

    QString className() const override { return QStringLiteral("IRegExp2"); }
    bool hasMember(const QString &name) const override;
    Value getProperty(const QString &name, Args &args) override;
    void setProperty(const QString &name, const Args &args, const Value &value, bool isSet) override;

private:
    const QRegularExpression &compiled();

    QString pattern_;
    bool ignoreCase_ = false;
    bool global_ = false;
    bool multiLine_ = false;
    std::optional<QRegularExpression> re_;
};

// The pattern in QRegularExpression's syntax.
QString translatePattern(const QString &pattern, bool multiLine);

} // namespace script
