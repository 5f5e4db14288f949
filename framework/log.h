#pragma once
// The daily log, the numbered-placeholder formatter, numeric text validation and the
// shell-execute error texts.
#include <QString>
#include <QVariantList>

namespace fw {

// Appends "time TAB field1 TAB field2 ..." (folded to one line) to <LogFilePath>/yyyymmdd.log
// while app().LogToFile is set. Never reports a failure.
void WriteLog(const QVariantList &fields);

// Fills %1..%n with params in order; "" on failure.
QString FormatText(const QString &templ, const QVariantList &params);

QString GetShellErrorText(int code);

} // namespace fw
