#include "framework/help/online_pages.h"

namespace fw::help {

void FetchOnlinePageList(const QUrl &url, QObject *context, std::function<void(const QString &text)> done) {
    Q_UNUSED(url)
    Q_UNUSED(context)
    Q_UNUSED(done)
}

} // namespace fw::help
