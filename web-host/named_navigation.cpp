#include "web-host/named_navigation.h"

#include <QRandomGenerator>
#include <QUrl>

namespace webhost {
namespace {

bool NavigableAddress(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
    if (scheme == QLatin1String("file")) return true;
    return url.toString() == QLatin1String("about:blank");
}

QByteArray Escaped(const QString &text) {
    QByteArray out = QUrl::toPercentEncoding(text, "*", "~");
    return out.replace("%20", "+");
}

// Names and values of multipart parts: quotes and line ends escaped as browsers do.
QByteArray PartName(const QString &name) {
    QByteArray n = name.toUtf8();
    return n.replace("\"", "%22").replace("\r", "%0D").replace("\n", "%0A");
}

QByteArray Multipart(const QStringList &fields, QByteArray *contentType) {
    const QByteArray boundary =
        "----SonvaleFormBoundary" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QByteArray body;
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + PartName(fields[i]) +
                "\"\r\n\r\n" + fields[i + 1].toUtf8() + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    *contentType = "multipart/form-data; boundary=" + boundary;
    return body;
}

} // namespace

QByteArray FormUrlEncoded(const QStringList &fields) {
    QByteArray out;
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        if (!out.isEmpty()) out += '&';
        out += Escaped(fields[i]) + '=' + Escaped(fields[i + 1]);
    }
    return out;
}

std::optional<QWebEngineHttpRequest> RequestFor(const NamedNavigation &navigation) {
    QUrl url(navigation.url);
    if (!url.isValid() || !NavigableAddress(url)) return std::nullopt;
    const bool form = !navigation.enctype.isEmpty();
    const QString method = navigation.method.toUpper();
    if (method == QLatin1String("GET")) {
        if (form) url.setQuery(QString::fromLatin1(FormUrlEncoded(navigation.fields)), QUrl::StrictMode);
        return QWebEngineHttpRequest(url);
    }
    if (method != QLatin1String("POST") || !form) return std::nullopt;
    QWebEngineHttpRequest request(url, QWebEngineHttpRequest::Post);
    QByteArray contentType, body;
    const QString enctype = navigation.enctype.toLower();
    if (enctype == QLatin1String("multipart/form-data")) {
        body = Multipart(navigation.fields, &contentType);
    } else if (enctype == QLatin1String("text/plain")) {
        contentType = "text/plain";
        for (qsizetype i = 0; i + 1 < navigation.fields.size(); i += 2)
            body += navigation.fields[i].toUtf8() + '=' + navigation.fields[i + 1].toUtf8() + "\r\n";
    } else {
        contentType = "application/x-www-form-urlencoded";
        body = FormUrlEncoded(navigation.fields);
    }
    request.setHeader("Content-Type", contentType);
    request.setPostData(body);
    return request;
}

} // namespace webhost
