// Linked into every fuzz target: Qt's warnings (refused writes, bad markup) are expected by
// the thousand and would only slow the fuzzer down; a fatal message is a failure.
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type == QtFatalMsg) fuzz::Fail("Qt fatal message", msg);
    });
    return 0;
}
