#pragma once
// The update page's answer as the program reads it: its meta items, the update code and the
// code's signature. Every item is optional; a missing one reads as "".
#include <QByteArray>
#include <QString>

namespace fw::help {

struct UpdateAnswer {
    QString retcode;      // content of <meta name="retcode">
    QString href;         // content of <meta name="href">
    QString message;      // content of <meta name="message">
    QString messageTitle; // its title attribute
    QString code;         // inner HTML of the element with the id "code", line ends as LF
    bool update = false;  // an element with the id "update" exists
    QString codeVersion;  // content of <meta name="codeversion">
    QString signature;    // content of <meta name="signature">
};

// Parses the answer page (UTF-8 HTML).
UpdateAnswer ParseUpdateAnswer(const QByteArray &html);

// The days until the next automatic check from a retcode content: the number at the start of
// its second ";"-part ("." as decimal separator, 0 when it does not start with a number); 1
// when the content holds no ";".
double RetcodeDays(const QString &retcode);

} // namespace fw::help
