// The registry's hive file: whatever text parses must write out as a hive that parses
// again to the same keys and values, and writing that once more must change nothing.
#include "fuzz/fuzz_input.h"
#include "platform/registry/hive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 65536) return -1;
    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::optional<reg::detail::Key> hive = reg::detail::Parse(text);
    if (!hive) return 0;
    const QByteArray written = reg::detail::Serialize(*hive);
    const std::optional<reg::detail::Key> again = reg::detail::Parse(written);
    FUZZ_CHECK(again.has_value(), QString::fromUtf8(written));
    const QByteArray rewritten = reg::detail::Serialize(*again);
    FUZZ_CHECK(rewritten == written, QStringLiteral("first:\n%1\nsecond:\n%2")
                                         .arg(QString::fromUtf8(written), QString::fromUtf8(rewritten)));
    return 0;
}
