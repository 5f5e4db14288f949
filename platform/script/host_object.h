#pragma once
// The one interface through which scripts reach objects of the host program (documents,
// windows, files) and the engine's own objects (Err, RegExp). Member names arrive as the
// script spells them; implementations match them without regard to case.
#include "platform/script/value.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

namespace script {

class HostObject : public std::enable_shared_from_this<HostObject> {
public:
    virtual ~HostObject() = default;

    // The name TypeName reports.
    virtual QString className() const { return QStringLiteral("Object"); }
    // Whether the object has a member of that name; used when the object's members are
    // globals of the script (AddObject with membersGlobal).
    virtual bool hasMember(const QString &name) const;
    // obj.name or obj.name(args) read in an expression. Properties and functions share
    // this entry, as the language does not tell them apart. Throw ScriptError to fail;
    // the default fails with "Object doesn't support this property or method".
    virtual Value getProperty(const QString &name, Args &args);
    // obj.name(args) = value (Let), or Set obj.name(args) = value (isSet).
    virtual void setProperty(const QString &name, const Args &args, const Value &value, bool isSet);
    // obj.name args as a statement, or Call obj.name(args). Arguments the script passed as
    // variables are written back after the call (ByRef). The default forwards to getProperty.
    virtual Value call(const QString &name, Args &args);
    // The member used for obj(args) and where the object is read as a plain value; empty
    // when it has none.
    virtual QString defaultMember() const { return {}; }
    // The items For Each visits; false when the object is no collection.
    virtual bool enumerate(std::vector<Value> &items);
};

using ObjectPtr = std::shared_ptr<HostObject>;

// The argument at index i, or Empty when left out or missing.
const Value &argOrEmpty(const Args &args, std::size_t i);
// Fails with "Wrong number of arguments" unless min <= args.size() <= max.
void expectArgs(const Args &args, std::size_t min, std::size_t max);

// A host object built from a table of members: the easy way to offer a few properties and
// methods to scripts. Names are matched without regard to case.
class MemberObject : public HostObject {
public:
    using Getter = std::function<Value(Args &)>;
    using Setter = std::function<void(const Args &, const Value &)>;
    using Method = std::function<Value(Args &)>;

    explicit MemberObject(QString className = QStringLiteral("Object"));

    // A readable property, writable when setter is given (Let and Set both reach it).
    void addProperty(const QString &name, Getter getter, Setter setter = {});
    void addMethod(const QString &name, Method method);
    void setDefaultMember(const QString &name) { default_ = name; }

    QString className() const override { return className_; }
    bool hasMember(const QString &name) const override;
    Value getProperty(const QString &name, Args &args) override;
    void setProperty(const QString &name, const Args &args, const Value &value, bool isSet) override;
    Value call(const QString &name, Args &args) override;
    QString defaultMember() const override { return default_; }

private:
    struct Member {
        Getter get;
        Setter set;
        Method method;
    };
    const Member *find(const QString &name) const;

    QString className_;
    QString default_;
    QHash<QString, Member> members_; // keyed by the lower-case name
};

} // namespace script
