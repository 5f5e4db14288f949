#include "framework/variant_text.h"

#include "base/convert.h"
#include "framework/locale_formats.h"

namespace fw {

bool VariantText(const QVariant &v, QString *text) {
    text->clear();
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return true;
    case QMetaType::Nullptr:
        return false;
    case QMetaType::Bool:
        *text = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return true;
    case QMetaType::Float:
    case QMetaType::Double:
        *text = vb::CStr(v.toDouble());
        return true;
    case QMetaType::QDateTime:
        *text = DateTimeText(v.toDateTime());
        return true;
    case QMetaType::QDate:
        *text = ShortDateText(v.toDate());
        return true;
    case QMetaType::QTime:
        *text = LongTimeText(v.toTime());
        return true;
    default:
        if (!v.canConvert<QString>()) return false;
        *text = v.toString();
        return true;
    }
}

} // namespace fw
