#pragma once
// The daily log, the numbered-placeholder formatter, numeric text validation and the
// shell-execute error texts.
#include <QString>
#include <QVariantList>

#include <cstdint>

namespace fw {

// Appends "time TAB field1 TAB field2 ..." (folded to one line) to <LogFilePath>/yyyymmdd.log
// while app().LogToFile is set. Never reports a failure. Each line goes to the file in one
// appending write, so several programs can share the day's file.
void WriteLog(const QVariantList &fields);

// Fills %1..%n with params, one pass per parameter in order; "" on failure. A parameter's
// text is searched by the later passes only: one holding "%1" stays as it is, one holding
// "%3" is filled by the third.
QString FormatText(const QString &templ, const QVariantList &params);

// Checks a numeric text box's content: numeric in the user's locale (701), whole (702),
// min..max inclusive as a 32-bit number (703, parameters min and max), a multiple of step
// (704, parameter step). Returns the first failing message number, or 0 when valid; the
// message's parameters go to *msgParams when given.
int ValidateNumberText(const QString &text, std::int32_t min, std::int32_t max, std::int32_t step,
                       QVariantList *msgParams = nullptr);

// The English text of a shell-execute result code followed by " (code)".
QString GetShellErrorText(int code);

} // namespace fw
