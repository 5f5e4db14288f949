#include "web-host/navigation_error.h"

#include "web-host/host_language.h"

#include <QHash>
#include <QSet>
#include <QUrl>

namespace webhost {
namespace {

constexpr std::int32_t Inet(std::uint32_t code) {
    return static_cast<std::int32_t>(code);
}

const QHash<std::int32_t, const char *> &StatusTexts() {
    static const QHash<std::int32_t, const char *> texts{
        {400, "Invalid syntax."},
        {401, "Access denied."},
        {402, "Payment required."},
        {403, "Request forbidden."},
        {404, "Object not found."},
        {405, "Method is not allowed."},
        {406, "No response acceptable to client found."},
        {407, "Proxy authentication required."},
        {408, "Server timed out waiting for request."},
        {409, "User should resubmit with more info."},
        {410, "Resource is no longer available."},
        {411, "Server refused to accept request without a length."},
        {412, "Precondition given in request failed."},
        {413, "Request entity was too large."},
        {414, "Request Uniform Resource Identifier (URI) too long."},
        {415, "Unsupported media type."},
        {449, "Retry after doing the appropriate action."},
        {500, "Internal server error."},
        {501, "Server does not support the functionality required to fulfill the request."},
        {502, "Error response received from gateway."},
        {503, "Temporarily overloaded."},
        {504, "Timed out waiting for gateway."},
        {505, "HTTP version not supported."},
        {Inet(0x800C0002), "URL string is not valid."},
        {Inet(0x800C0003), "No session found."},
        {Inet(0x800C0004), "Unable to connect to server."},
        {Inet(0x800C0005), "Requested resource is not found."},
        {Inet(0x800C0006), "Requested object is not found."},
        {Inet(0x800C0007), "Requested data is not available."},
        {Inet(0x800C0008), "Failure occurred during download."},
        {Inet(0x800C0009), "Requested navigation requires authentication."},
        {Inet(0x800C000A), "Required media not available or valid."},
        {Inet(0x800C000B), "Connection timed out."},
        {Inet(0x800C000C), "Request is invalid."},
        {Inet(0x800C000D), "Protocol is not recognized."},
        {Inet(0x800C000E), "Navigation request has encountered a security issue."},
        {Inet(0x800C000F), "Unable to load data from the server."},
        {Inet(0x800C0010), "Unable to create an instance of the object."},
        {Inet(0x800C0014), "Attempt to redirect the navigation failed."},
        {Inet(0x800C0015), "Navigation redirected to a directory."},
        {Inet(0x800C0016), "Unable to lock request with the server."},
        {Inet(0x800C0017), "Reissue request with extended binding."},
        {Inet(0x800C0018), "Binding is terminated."},
        {Inet(0x800C0100), "Permission to download is declined."},
        {Inet(0x800C0200), "Result is dispatched."},
        {Inet(0x800C0300), "Cannot replace a protected System File Protection (SFP) file."},
    };
    return texts;
}

} // namespace

QString GetNavigationErrorText(std::int32_t status) {
    const auto it = StatusTexts().constFind(status);
    return it == StatusTexts().constEnd() ? QStringLiteral("Unknown error") : QString::fromLatin1(*it);
}

QString StatusCodeText(std::int32_t status) {
    if (status < 0)
        return QStringLiteral("%1")
            .arg(static_cast<std::uint32_t>(status), 8, 16, QLatin1Char('0'))
            .toUpper();
    return QString::number(status);
}

QString LocalNavigationErrorText(std::int32_t status) {
    const QString english = GetNavigationErrorText(status);
    return StatusTexts().contains(status)
               ? HostText(QStringLiteral("navstatus_") + StatusCodeText(status), english)
               : HostText(QStringLiteral("60020"), english);
}

QString NavigationErrorMessage(int index, const QString &url, std::int32_t status) {
    return HostText(QStringLiteral("60010"),
                    QStringLiteral("Could not navigate to the following address.\r\n"
                                   "Please make sure that an internet connection to this address can be "
                                   "established and try again.\r\n\n"
                                   "Index: %1\r\nURL: %2\r\nStatus: %3 (%4)"),
                    {index, url, StatusCodeText(status), LocalNavigationErrorText(status)});
}

QString NavigationErrorTitle(const QString &caption) {
    return HostText(QStringLiteral("60000"), QStringLiteral("%1 · Navigation Error"), {caption});
}

std::int32_t NavigationStatus(LoadErrorDomain domain, int errorCode) {
    switch (domain) {
    case LoadErrorDomain::HttpStatus:
        return errorCode;
    case LoadErrorDomain::Certificate:
        return Inet(0x800C000E);
    case LoadErrorDomain::Dns:
        return Inet(0x800C0005);
    default:
        break;
    }
    // The network stack's error numbers.
    switch (errorCode) {
    case -6: // FILE_NOT_FOUND
        return Inet(0x800C0006);
    case -7:   // TIMED_OUT
    case -118: // CONNECTION_TIMED_OUT
        return Inet(0x800C000B);
    case -10:  // ACCESS_DENIED
    case -20:  // BLOCKED_BY_CLIENT: a local file outside the start location
    case -138: // NETWORK_ACCESS_DENIED
    case -312: // UNSAFE_PORT
        return Inet(0x800C000E);
    case -100: // CONNECTION_CLOSED
    case -101: // CONNECTION_RESET
    case -324: // EMPTY_RESPONSE
        return Inet(0x800C0008);
    case -102: // CONNECTION_REFUSED
    case -104: // CONNECTION_FAILED
    case -106: // INTERNET_DISCONNECTED
    case -109: // ADDRESS_UNREACHABLE
    case -111: // TUNNEL_CONNECTION_FAILED
    case -130: // PROXY_CONNECTION_FAILED
        return Inet(0x800C0004);
    case -105: // NAME_NOT_RESOLVED
    case -137: // NAME_RESOLUTION_FAILED
        return Inet(0x800C0005);
    case -300: // INVALID_URL
        return Inet(0x800C0002);
    case -301: // DISALLOWED_URL_SCHEME
    case -302: // UNKNOWN_URL_SCHEME
        return Inet(0x800C000D);
    case -303: // INVALID_REDIRECT
    case -310: // TOO_MANY_REDIRECTS
        return Inet(0x800C0014);
    default:
        return errorCode <= -200 && errorCode > -300 ? Inet(0x800C000E) : Inet(0x800C0008);
    }
}

bool EngineLoadsScheme(const QString &scheme) {
    static const QSet<QString> schemes{
        QStringLiteral("http"),       QStringLiteral("https"),      QStringLiteral("file"),
        QStringLiteral("about"),      QStringLiteral("data"),       QStringLiteral("blob"),
        QStringLiteral("filesystem"), QStringLiteral("javascript"), QStringLiteral("view-source"),
        QStringLiteral("qrc"),        QStringLiteral("chrome"),     QStringLiteral("chrome-error"),
        QStringLiteral("devtools"),   QStringLiteral("mailto"),     QStringLiteral("tel"),
    };
    return schemes.contains(scheme.toLower());
}

std::int32_t AddressStatus(const QString &address) {
    const QUrl url(address);
    if (!url.isValid() || url.scheme().isEmpty()) return Inet(0x800C0002);
    if (!EngineLoadsScheme(url.scheme())) return Inet(0x800C000D);
    return 0;
}

std::int32_t FrameErrorStatus(const QString &errorCode) {
    static const QHash<QString, int> netErrors{
        {QStringLiteral("ERR_FAILED"), -2},
        {QStringLiteral("ERR_FILE_NOT_FOUND"), -6},
        {QStringLiteral("ERR_TIMED_OUT"), -7},
        {QStringLiteral("ERR_ACCESS_DENIED"), -10},
        {QStringLiteral("ERR_BLOCKED_BY_CLIENT"), -20},
        {QStringLiteral("ERR_CONNECTION_CLOSED"), -100},
        {QStringLiteral("ERR_CONNECTION_RESET"), -101},
        {QStringLiteral("ERR_CONNECTION_REFUSED"), -102},
        {QStringLiteral("ERR_CONNECTION_FAILED"), -104},
        {QStringLiteral("ERR_NAME_NOT_RESOLVED"), -105},
        {QStringLiteral("ERR_INTERNET_DISCONNECTED"), -106},
        {QStringLiteral("ERR_ADDRESS_UNREACHABLE"), -109},
        {QStringLiteral("ERR_TUNNEL_CONNECTION_FAILED"), -111},
        {QStringLiteral("ERR_CONNECTION_TIMED_OUT"), -118},
        {QStringLiteral("ERR_PROXY_CONNECTION_FAILED"), -130},
        {QStringLiteral("ERR_NAME_RESOLUTION_FAILED"), -137},
        {QStringLiteral("ERR_NETWORK_ACCESS_DENIED"), -138},
        {QStringLiteral("ERR_INVALID_URL"), -300},
        {QStringLiteral("ERR_DISALLOWED_URL_SCHEME"), -301},
        {QStringLiteral("ERR_UNKNOWN_URL_SCHEME"), -302},
        {QStringLiteral("ERR_INVALID_REDIRECT"), -303},
        {QStringLiteral("ERR_TOO_MANY_REDIRECTS"), -310},
        {QStringLiteral("ERR_UNSAFE_PORT"), -312},
        {QStringLiteral("ERR_EMPTY_RESPONSE"), -324},
    };
    const QString code = errorCode.trimmed().toUpper();
    if (code.startsWith(QLatin1String("HTTP ERROR "))) {
        bool ok = false;
        const int status = code.mid(11).trimmed().toInt(&ok);
        if (ok) return NavigationStatus(LoadErrorDomain::HttpStatus, status);
    }
    if (code.startsWith(QLatin1String("ERR_CERT_")))
        return NavigationStatus(LoadErrorDomain::Certificate, -200);
    return NavigationStatus(LoadErrorDomain::Internal, netErrors.value(code, -2));
}

} // namespace webhost
