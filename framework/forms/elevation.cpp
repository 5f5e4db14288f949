#include "framework/forms/elevation.h"

#include "framework/forms/user_interaction.h"
#include "framework/hardcore_tools.h"
#include "framework/localizer.h"
#include "framework/registry_settings.h"

namespace fw::forms {

bool ElevateIfNeeded(const QString &arguments) {
    Q_UNUSED(arguments)
    if (!fw::IsVista() || fw::CanWriteHKLM()) return false;
    MsgBox(fw::FormatMsg(QStringLiteral("989VI")), vbOKOnly | vbCritical);
    return true;
}

} // namespace fw::forms
