#include "framework/log.h"

#include "base/clock.h"
#include "framework/app_globals.h"
#include "framework/locale_formats.h"
#include "framework/variant_text.h"
#include "platform/ini/file_owner.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fw {
namespace {

// One line: CRs dropped, each pair of LFs made one, the remaining LFs made TABs.
QString Fold(QString line) {
    line.remove(u'\r');
    line.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    line.replace(u'\n', u'\t');
    return line;
}

// The log tells what the user recorded: a new file is for the user alone.
void AppendToFile(const QString &path, const QByteArray &bytes) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    safefile::KeepOwner(fd, nullptr, path.section(QLatin1Char('/'), 0, -2));
    // One write with O_APPEND: lines of processes that share the file never interleave.
    while (::write(fd, bytes.constData(), size_t(bytes.size())) < 0 && errno == EINTR) {
    }
    ::close(fd);
}

} // namespace

void WriteLog(const QVariantList &fields) {
    const AppGlobals &g = app();
    if (!g.LogToFile) return;
    const QDateTime now = base::clock().now();
    QString line = LongTimeText(now.time());
    if (!fields.isEmpty()) {
        QStringList parts;
        for (const QVariant &f : fields) {
            QString t;
            VariantText(f, &t);
            parts.append(t);
        }
        line += QLatin1Char('\t') + parts.join(QLatin1Char('\t'));
    }
    line = Fold(line);
    const QString folder = g.Paths[LogFilePath];
    if (folder.isEmpty()) return;
    AppendToFile(folder + QLatin1Char('/') + now.date().toString(QStringLiteral("yyyyMMdd")) +
                     QStringLiteral(".log"),
                 (line + QStringLiteral("\r\n")).toUtf8());
}

} // namespace fw
