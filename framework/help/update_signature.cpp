#include "framework/help/update_signature.h"

#include <QRegularExpression>

#include <openssl/evp.h>

#include <memory>
#include <optional>
#include <tuple>

namespace fw::help {

namespace {

// Standard base64 with padding and nothing else: the text must be what its bytes encode to.
std::optional<QByteArray> StrictBase64(const QString &text, qsizetype size) {
    const QByteArray ascii = text.toLatin1();
    if (text.size() != ascii.size() || ascii.isEmpty() || ascii.size() % 4) return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != size || decoded.decoded.toBase64() != ascii)
        return std::nullopt;
    return decoded.decoded;
}

std::optional<ProgramVersion> ParseVersion(const QString &text) {
    static const QRegularExpression re(QStringLiteral("^(\\d{1,9})\\.(\\d{1,9})\\.(\\d{1,9})$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    return ProgramVersion{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
}

} // namespace

QByteArray SignedUpdateBytes(const QString &codeVersion, const QString &code) {
    return QByteArrayLiteral("SonvaleUpdateCode/1\n") + codeVersion.toUtf8() + '\n' + code.toUtf8();
}

bool UpdateSignatureValid(const QString &publicKeyBase64, const QString &signatureBase64,
                          const QString &codeVersion, const QString &code) {
    const auto key = StrictBase64(publicKeyBase64, 32);
    const auto signature = StrictBase64(signatureBase64, 64);
    if (!key || !signature) return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(key->constData()), 32),
        &EVP_PKEY_free);
    if (!pkey) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    const QByteArray message = SignedUpdateBytes(codeVersion, code);
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature->constData()),
                            std::size_t(signature->size()),
                            reinterpret_cast<const unsigned char *>(message.constData()),
                            std::size_t(message.size())) == 1;
}

bool IsNewerVersion(const QString &codeVersion, const ProgramVersion &running) {
    const auto v = ParseVersion(codeVersion);
    if (!v) return false;
    return std::tie(v->major, v->minor, v->revision) >
           std::tie(running.major, running.minor, running.revision);
}

bool UpdateCodeMayRun(const QString &publicKeyBase64, const QString &signatureBase64,
                      const QString &codeVersion, const QString &code, const ProgramVersion &running) {
    return !publicKeyBase64.isEmpty() && IsNewerVersion(codeVersion, running) &&
           UpdateSignatureValid(publicKeyBase64, signatureBase64, codeVersion, code);
}

} // namespace fw::help
