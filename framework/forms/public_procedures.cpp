#include "framework/forms/public_procedures.h"

#include "base/convert.h"

namespace fw::forms {

namespace {

double NumberOf(const QVariant &v) {
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        if (!vb::IsNumeric(s)) throw vb::TypeMismatchError();
        return vb::CDbl(s);
    }
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1 : 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) throw vb::TypeMismatchError();
    return d;
}

} // namespace

std::int16_t ArgToInt16(const QVariant &v) {
    return vb::CInt(NumberOf(v));
}
std::int32_t ArgToInt32(const QVariant &v) {
    return vb::CLng(NumberOf(v));
}

bool ArgToBool(const QVariant &v) {
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return true;
        if (s.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) return false;
    }
    return NumberOf(v) != 0;
}

QString ArgToText(const QVariant &v) {
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return vb::CStr(v.toDouble());
    return v.toString();
}

QStringList PublicProcedures::Names() const {
    QStringList out;
    for (const Entry &e : entries_) out << e.name;
    return out;
}

const PublicProcedures::Entry *PublicProcedures::Find(const QString &name) const {
    for (const Entry &e : entries_)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

void PublicProcedures::Call(const QString &name, QVariantList &args) const {
    const Entry *e = Find(name);
    if (!e) throw NoSuchProcedure();
    e->invoke(args);
}

} // namespace fw::forms
