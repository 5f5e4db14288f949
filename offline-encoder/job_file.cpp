#include "offline-encoder/job_file.h"

#include "recorder/encoding/job_script.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace dov {
namespace {

constexpr int kMaxNameTries = 1000;

bool WriteAll(int fd, const QByteArray &bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

} // namespace

CreatedFile CreateExclusive(const QString &folder, const QString &stem, const QString &ext,
                            const QByteArray &bytes) {
    CreatedFile r;
    for (int n = 1; n <= kMaxNameTries; ++n) {
        const QString path =
            folder + QLatin1Char('/') + stem + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + ext;
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            r.error = errno;
            if (errno == EEXIST) continue;
            break;
        }
        const bool ok = WriteAll(fd, bytes);
        const int writeError = errno;
        if (::close(fd) == 0 && ok) return {path, 0, {}};
        r.error = ok ? errno : writeError;
        ::unlink(QFile::encodeName(path).constData());
        break;
    }
    r.errorText = QString::fromLocal8Bit(std::strerror(r.error));
    return r;
}

QString BatchScript(const QString &songScript) {
    using namespace encoding;
    QString args;
    for (int p = 1; p <= kJobParamCount; ++p) args += QStringLiteral(" \"${%1}\"").arg(p);
    return QStringLiteral("# Sonvale Encoder: written by the offline encoder, deletes itself when done.\n"
                          "sonvale_song() (\n") +
           songScript +
           QStringLiteral(
               ")\n"
               "sonvale_failed=0\n"
               "while [ \"$#\" -ge %1 ]; do\n"
               "    [ -e \"$0\" ] || break\n"
               "    sonvale_song%2 >>\"${%3}\" 2>&1\n"
               "    sonvale_rc=$?\n"
               "    if [ \"$sonvale_rc\" -ne 0 ]; then\n"
               "        sonvale_failed=1\n"
               "        printf 'Sonvale Encoder: kept %s (exit code %s)\\n' \"${%4}\" \"$sonvale_rc\" "
               ">>\"${%3}\" 2>/dev/null\n"
               "    fi\n"
               "    printf '%s\\n' \"$sonvale_rc\"\n"
               "    shift %1\n"
               "done\n"
               "rm -f -- \"$0\"\n"
               "exit \"$sonvale_failed\"\n")
               .arg(kJobParamCount)
               .arg(args)
               .arg(int(EncodeLog))
               .arg(int(Wav));
}

} // namespace dov
