#pragma once
// A test key pair of our own for update code, and answer pages signed with it.
#include "framework/help/update_signature.h"

#include <QByteArray>
#include <QString>

#include <openssl/evp.h>

#include <memory>

namespace fw::help::testing {

class TestSigner {
public:
    TestSigner() {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
            EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
        EVP_PKEY *key = nullptr;
        if (ctx && EVP_PKEY_keygen_init(ctx.get()) == 1) EVP_PKEY_keygen(ctx.get(), &key);
        key_.reset(key);
    }
    bool ok() const { return key_ != nullptr; }

    // The base64 of the raw public key, as the fixed INI holds it.
    QString PublicKey() const {
        unsigned char raw[32];
        std::size_t size = sizeof raw;
        if (!key_ || EVP_PKEY_get_raw_public_key(key_.get(), raw, &size) != 1) return {};
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(raw), qsizetype(size)).toBase64());
    }

    QString Sign(const QString &codeVersion, const QString &code) const {
        const QByteArray message = SignedUpdateBytes(codeVersion, code);
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        unsigned char signature[64];
        std::size_t size = sizeof signature;
        if (!key_ || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
            EVP_DigestSign(ctx.get(), signature, &size,
                           reinterpret_cast<const unsigned char *>(message.constData()),
                           std::size_t(message.size())) != 1)
            return {};
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(signature), qsizetype(size)).toBase64());
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_{nullptr, &EVP_PKEY_free};
};

// An answer page: meta items, and the code as a text/plain script with its signature.
struct AnswerPage {
    QString retcode, href, message, messageTitle;
    QString code, codeVersion, signature;
    bool update = false;

    QByteArray Html() const {
        auto attr = [](const QString &v) { return v.toHtmlEscaped(); };
        QString h = QStringLiteral("<!DOCTYPE html>\r\n<html><head><title>Update</title>\r\n");
        if (!retcode.isNull())
            h += QStringLiteral("<meta name=\"retcode\" content=\"%1\">\r\n").arg(attr(retcode));
        if (!href.isNull()) h += QStringLiteral("<meta name=\"href\" content=\"%1\">\r\n").arg(attr(href));
        if (!message.isNull()) {
            h += QStringLiteral("<meta name=\"message\" content=\"%1\"").arg(attr(message));
            if (!messageTitle.isNull()) h += QStringLiteral(" title=\"%1\"").arg(attr(messageTitle));
            h += QStringLiteral(">\r\n");
        }
        if (!codeVersion.isNull())
            h += QStringLiteral("<meta name=\"codeversion\" content=\"%1\">\r\n").arg(attr(codeVersion));
        if (!signature.isNull())
            h += QStringLiteral("<meta name=\"signature\" content=\"%1\">\r\n").arg(attr(signature));
        h += QStringLiteral("</head><body>\r\n");
        if (!code.isNull())
            h += QStringLiteral("<script id=\"code\" type=\"text/plain\">") + code +
                 QStringLiteral("</script>\r\n");
        if (update) h += QStringLiteral("<span id=\"update\"></span>\r\n");
        h += QStringLiteral("</body></html>\r\n");
        return h.toUtf8();
    }
};

} // namespace fw::help::testing
