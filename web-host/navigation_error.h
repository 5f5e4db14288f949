#pragma once
// Navigation errors: the status texts, the message in the user's language, and the web
// engine's load errors mapped onto the status codes the pages and users know.
#include <QString>
#include <cstdint>

namespace webhost {

// The English text of a status code; "Unknown error" for codes outside the table.
QString GetNavigationErrorText(std::int32_t status);
// A negative code as eight upper-case hexadecimal digits, any other in decimal.
QString StatusCodeText(std::int32_t status);
// The status text in the user's language (the English one when the language has none).
QString LocalNavigationErrorText(std::int32_t status);
// The message's text for a failed address of browser index, and its title, in one language.
QString NavigationErrorMessage(int index, const QString &url, std::int32_t status);
QString NavigationErrorTitle(const QString &caption);

enum class LoadErrorDomain { None, Internal, Connection, Certificate, Http, Ftp, Dns, HttpStatus };
// The status for a load error of the web engine: HTTP status codes stay, network errors
// become the matching INET_E_ code.
std::int32_t NavigationStatus(LoadErrorDomain domain, int errorCode);

// The status for a frame that failed, from the error code the engine's error page shows
// ("ERR_FILE_NOT_FOUND", "HTTP ERROR 404").
std::int32_t FrameErrorStatus(const QString &errorCode);

// Whether the engine loads addresses of this scheme itself (or hands them to the desktop, as
// mail addresses): a navigation the engine stops at once for any other scheme has failed.
bool EngineLoadsScheme(const QString &scheme);
// The status of an address a browser cannot be sent to at all: no scheme (not valid) or one
// the engine does not load; 0 for any other address.
std::int32_t AddressStatus(const QString &address);

// The message window after the first request.
constexpr std::int64_t kNavigationMessageWindowMs = 300000;

} // namespace webhost
