#pragma once
// Whether the update code of an answer may run: an Ed25519 signature of the maker over the
// code and the version it belongs to, and a version newer than the running program's.
#include <QByteArray>
#include <QString>

namespace fw::help {

struct ProgramVersion {
    int major = 0, minor = 0, revision = 0;
};

// The bytes the maker signs: "SonvaleUpdateCode/1" LF codeVersion LF the code's UTF-8 bytes.
QByteArray SignedUpdateBytes(const QString &codeVersion, const QString &code);

// True when signatureBase64 is a valid Ed25519 signature of SignedUpdateBytes under the raw
// 32-byte key publicKeyBase64 (both strict base64 with padding, 64 and 32 bytes).
bool UpdateSignatureValid(const QString &publicKeyBase64, const QString &signatureBase64,
                          const QString &codeVersion, const QString &code);

// True when codeVersion ("M.m.r", three decimal numbers) is newer than running.
bool IsNewerVersion(const QString &codeVersion, const ProgramVersion &running);

// Both checks: the code may be run.
bool UpdateCodeMayRun(const QString &publicKeyBase64, const QString &signatureBase64,
                      const QString &codeVersion, const QString &code, const ProgramVersion &running);

} // namespace fw::help
