#include "web-host/forward.h"

namespace webhost {

Forward::Forward() : script::MemberObject(QStringLiteral("Forward")) {
    addMethod(QStringLiteral("DefaultMethod"), [this](script::Args &) {
        DefaultMethod();
        return script::Value();
    });
    setDefaultMember(QStringLiteral("DefaultMethod"));
}

void Forward::SetDestination(Destination destination, const QString &method, std::int32_t index) {
    destination_ = std::move(destination);
    method_ = method;
    index_ = index;
    armed_ = true;
}

void Forward::DefaultMethod() {
    if (armed_ && destination_) destination_(method_, index_);
}

} // namespace webhost
