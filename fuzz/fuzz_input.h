#pragma once
// What the fuzz targets share: a failed check that every build reports the same way (the
// fuzzer as a crash, the corpus replay as a failed test), and the pieces of one input.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

[[noreturn]] inline void Fail(const char *what, const QString &detail = QString()) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    if (!detail.isEmpty()) std::fprintf(stderr, "  %s\n", detail.toUtf8().constData());
    std::abort();
}

#define FUZZ_CHECK(cond, ...)                                                                                \
    do {                                                                                                     \
        if (!(cond)) ::fuzz::Fail(#cond __VA_OPT__(, ) __VA_ARGS__);                                         \
    } while (0)

// An input cut into fields at NUL bytes, so that seeds can be written by hand
// ("section\0key\0value") and the fuzzer still reaches every field.
class Fields {
public:
    Fields(const std::uint8_t *data, std::size_t size)
        : data_(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)) {}

    bool atEnd() const { return pos_ >= data_.size(); }
    // The bytes up to the next NUL (or the end); empty once the input is used up.
    QByteArray bytes() {
        if (atEnd()) return QByteArray();
        qsizetype nul = data_.indexOf('\0', pos_);
        if (nul < 0) nul = data_.size();
        const QByteArray field = data_.mid(pos_, nul - pos_);
        pos_ = nul + 1;
        return field;
    }
    // As UTF-8, a leading U+FEFF kept (fromUtf8 would drop it).
    QString text() {
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return utf8(bytes());
    }
    // The first byte of the next field as a small number (0 when the field is empty).
    int choice() {
        const QByteArray f = bytes();
        return f.isEmpty() ? 0 : static_cast<unsigned char>(f[0]);
    }
    // Whatever follows, NULs included.
    QByteArray rest() {
        const QByteArray r = data_.mid(pos_);
        pos_ = data_.size();
        return r;
    }

private:
    QByteArray data_;
    qsizetype pos_ = 0;
};

// A file of the scratch folder for targets that need real files (under TMPDIR, one folder
// per process); the second form first fills it with bytes.
QString ScratchFile(const QString &name);
QString ScratchFile(const QString &name, const QByteArray &bytes);

} // namespace fuzz
