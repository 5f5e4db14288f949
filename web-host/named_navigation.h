#pragma once
// A link, form or window.open that a page aimed at a browser by its name, as the request that
// browser loads: links and GET forms as an address, POST forms with their fields encoded as
// the form's enctype says.
#include "web-host/page_bridge.h"

#include <QWebEngineHttpRequest>
#include <optional>

namespace webhost {

// nullopt for what a browser is never sent elsewhere with: addresses other than http, https,
// file and about:blank (script addresses would run in whatever page the browser shows), and
// methods other than GET and POST.
std::optional<QWebEngineHttpRequest> RequestFor(const NamedNavigation &navigation);

// name=value&... with blanks as "+", as forms send their fields.
QByteArray FormUrlEncoded(const QStringList &fields);

} // namespace webhost
