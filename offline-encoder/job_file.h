#pragma once
// The files of one offline job: the job script, written by the program from the fixed INI's
// templates only, and the file its results go to. Both are created new (never over an
// existing file or through a link), readable by the user only, with names no other file has.
#include <QString>

namespace dov {

struct CreatedFile {
    QString path;  // "" when it could not be created
    int error = 0; // errno of the failure
    QString errorText;
};

// folder/<stem><ext>, else folder/<stem>_2<ext>, ...: the first name that could be created
// exclusively (mode 0600), holding bytes.
CreatedFile CreateExclusive(const QString &folder, const QString &stem, const QString &ext,
                            const QByteArray &bytes);

// The job script around one song's script: each song runs in a subshell with its 13 values,
// its output appended to its encode log; a failed song is noted there and the next one goes
// on. Before each song the job checks that its own file still exists (closing the window
// deletes it: the job then ends after the song it is encoding). It writes one exit code a
// line to its standard output, deletes itself at the end, and exits 0 only when every song
// succeeded.
QString BatchScript(const QString &songScript);

} // namespace dov
