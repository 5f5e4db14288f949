#include "framework/help/forward.h"

#include "framework/forms/public_procedures.h"

#include <QMetaObject>

namespace fw::help {

void clsForward::SetDestination(QObject *oInObject, const QString &sInMethod) {
    destination_ = oInObject;
    method_ = sInMethod;
    armed_ = true;
}

void clsForward::DefaultMethod() const {
    if (!armed_ || !destination_) return;
    const QByteArray name = method_.toLatin1();
    if (!QMetaObject::invokeMethod(destination_.data(), name.constData(), Qt::DirectConnection))
        throw forms::NoSuchProcedure();
}

} // namespace fw::help
