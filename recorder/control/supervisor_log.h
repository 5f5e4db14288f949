#pragma once
// The daily-log lines the supervisor writes: a level and one text.
#include "framework/log.h"

#include <QString>

namespace rec {

inline void LogInfo(const QString &text) {
    fw::WriteLog({QStringLiteral("INFO"), text});
}
inline void LogError(const QString &text) {
    fw::WriteLog({QStringLiteral("ERROR"), text});
}

} // namespace rec
