#pragma once
// Forward: stands in for a method of the window as a document event handler and hands the
// stored index to it.
#include "platform/script/host_object.h"

#include <functional>

namespace webhost {

class Forward : public script::MemberObject {
public:
    // The window's method, called by name with the index as its one argument.
    using Destination = std::function<void(const QString &method, std::int32_t index)>;

    Forward();
    void SetDestination(Destination destination, const QString &method, std::int32_t index);
    void DefaultMethod();
    bool armed() const { return armed_; }

private:
    Destination destination_;
    QString method_;
    std::int32_t index_ = 0;
    bool armed_ = false;
};

} // namespace webhost
