#include "platform/script/host_object.h"

#include "platform/script/script_error.h"

namespace script {

bool HostObject::hasMember(const QString &) const {
    return false;
}

Value HostObject::getProperty(const QString &name, Args &) {
    throwError(err::NoSuchMember, name);
}

void HostObject::setProperty(const QString &name, const Args &, const Value &, bool) {
    throwError(err::NoSuchMember, name);
}

Value HostObject::call(const QString &name, Args &args) {
    return getProperty(name, args);
}

bool HostObject::enumerate(std::vector<Value> &) {
    return false;
}

const Value &argOrEmpty(const Args &args, std::size_t i) {
    static const Value empty;
    if (i >= args.size() || args[i].isMissing()) return empty;
    return args[i];
}

void expectArgs(const Args &args, std::size_t min, std::size_t max) {
    if (args.size() < min || args.size() > max) throwError(err::WrongArgCount);
}

MemberObject::MemberObject(QString className) : className_(std::move(className)) {}

void MemberObject::addProperty(const QString &name, Getter getter, Setter setter) {
    Member &m = members_[name.toLower()];
    m.get = std::move(getter);
    m.set = std::move(setter);
}

void MemberObject::addMethod(const QString &name, Method method) {
    members_[name.toLower()].method = std::move(method);
}

const MemberObject::Member *MemberObject::find(const QString &name) const {
    const auto it = members_.constFind(name.toLower());
    return it == members_.cend() ? nullptr : &*it;
}

bool MemberObject::hasMember(const QString &name) const {
    return find(name) != nullptr;
}

Value MemberObject::getProperty(const QString &name, Args &args) {
    const Member *m = find(name);
    if (m && m->get) return m->get(args);
    if (m && m->method) return m->method(args);
    throwError(err::NoSuchMember, name);
}

void MemberObject::setProperty(const QString &name, const Args &args, const Value &value, bool) {
    const Member *m = find(name);
    if (!m || !m->set) throwError(err::NoSuchMember, name);
    m->set(args, value);
}

Value MemberObject::call(const QString &name, Args &args) {
    const Member *m = find(name);
    if (m && m->method) return m->method(args);
    if (m && m->get) return m->get(args);
    throwError(err::NoSuchMember, name);
}

} // namespace script
