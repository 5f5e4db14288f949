#pragma once
// clsForward: stands in for one method of a window, so that a page element's click can run
// it. The method is looked up by name on every call; a destination that has gone away is
// ignored.
#include <QObject>
#include <QPointer>
#include <QString>

namespace fw::help {

class clsForward {
public:
    // Stores both and arms the forwarder; may be called again to re-target it.
    void SetDestination(QObject *oInObject, const QString &sInMethod);
    // Calls the stored method (no arguments) when armed and the destination still exists.
    // Throws forms::NoSuchProcedure when the destination has no such invokable method.
    void DefaultMethod() const;
    bool Armed() const { return armed_; }

private:
    QPointer<QObject> destination_;
    QString method_;
    bool armed_ = false;
};

} // namespace fw::help
