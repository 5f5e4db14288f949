// The update page's answer: parsed whatever it holds, the code's line ends made LF, the
// retcode read as a number of days (or an overflow), and no signature accepted under a key nobody holds.
#include "base/errors.h"
#include "framework/help/update_answer.h"
#include "framework/help/update_signature.h"
#include "fuzz/fuzz_input.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 65536) return -1;
    const QByteArray page(reinterpret_cast<const char *>(data), qsizetype(size));
    const fw::help::UpdateAnswer a = fw::help::ParseUpdateAnswer(page);
    FUZZ_CHECK(!a.code.contains(u'\r'), a.code.left(200));
    // A number too large for Val is an overflow, which the window's step absorbs.
    try {
        const double days = fw::help::RetcodeDays(a.retcode);
        FUZZ_CHECK(std::isfinite(days), a.retcode);
    } catch (const vb::OverflowError &) {
    }
    // A fixed key whose private half was never kept: nothing may verify under it.
    static const QString key = QStringLiteral("11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=");
    FUZZ_CHECK(!fw::help::UpdateSignatureValid(key, a.signature, a.codeVersion, a.code));
    fw::help::IsNewerVersion(a.codeVersion, fw::help::ProgramVersion{1, 0, 0});
    return 0;
}
