#pragma once
// The recorder's command line: switches found anywhere in it, in any letter case, and the
// minutes that follow "-time".
#include <QString>
#include <QStringList>

namespace rec {

class CommandLine {
public:
    CommandLine() = default;
    // The program's arguments (without its own name), joined by blanks as one command line.
    explicit CommandLine(const QStringList &args) : text_(args.join(u' ')) {}

    const QString &Text() const { return text_; }
    bool Has(const QString &sw) const { return text_.contains(sw, Qt::CaseInsensitive); }
    // 1-based position of the switch, 0 when absent.
    int Position(const QString &sw) const { return int(text_.indexOf(sw, 0, Qt::CaseInsensitive)) + 1; }
    // The number that follows "-time" (blanks skipped, "." as decimal point, 0 when none).
    double TimeMinutes() const;

private:
    QString text_;
};

} // namespace rec
