#pragma once
// The online help site's page list, fetched in the background.
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace fw::help {

// Fetches url (https only) and hands its text to done on the GUI thread; done gets "" when the
// list cannot be had. Nothing runs after context is gone.
void FetchOnlinePageList(const QUrl &url, QObject *context, std::function<void(const QString &text)> done);

} // namespace fw::help
