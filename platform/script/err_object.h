#pragma once
// The script's Err object: the last error caught under On Error Resume Next, and Raise.
#include "platform/script/host_object.h"
#include "platform/script/script_error.h"

namespace script {

class ErrObject : public HostObject {
public:
    int number = 0;
    QString description;
    QString source;

    void clear();
    void set(const ScriptError &e);

    QString className() const override { return QStringLiteral("ErrObject"); }
    bool hasMember(const QString &name) const override;
    Value getProperty(const QString &name, Args &args) override;
    void setProperty(const QString &name, const Args &args, const Value &value, bool isSet) override;
    QString defaultMember() const override { return QStringLiteral("Number"); }
};

} // namespace script
