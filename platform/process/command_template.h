#pragma once
// Command templates as the settings files hold them: commands ended by the four characters
// "\r\n" (letters in any case), placeholders %1..%9. Turned into /bin/sh script lines in
// which each placeholder that carries an outside value refers to a positional parameter,
// quoted for the place it stands in, so the value itself never becomes shell text.
#include <QString>
#include <QStringList>
#include <map>

namespace proc {

// What one placeholder stands for: positional parameter `parameter` (> 0) of the script,
// or else `text`, trusted text (from the program's own files) pasted as shell text.
struct TemplateFill {
    int parameter = 0;
    QString text;
};
// Placeholder number -> its fill; a placeholder without an entry stays as it is. As in the
// numbered-placeholder formatter, "%1" also matches the start of "%10".
using TemplateFills = std::map<int, TemplateFill>;

// The template's commands as script lines, in order; blank commands are left out. Text
// after the last separator counts as a command too.
QStringList ScriptCommands(const QString &templ, const TemplateFills &fills);

// A reference to positional parameter n for unquoted script text: "${n}" in double quotes.
QString ParameterRef(int n);

} // namespace proc
