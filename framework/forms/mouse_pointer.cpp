#include "framework/forms/mouse_pointer.h"

#include <QApplication>
#include <QCursor>

namespace fw::forms {

namespace {

int g_pointer = vbDefault;
bool g_overridden = false;

Qt::CursorShape ShapeOf(int pointer) {
    switch (pointer) {
    case 1:
        return Qt::ArrowCursor;
    case 2:
        return Qt::CrossCursor;
    case 3:
        return Qt::IBeamCursor;
    case 5:
        return Qt::SizeAllCursor;
    case 11:
        return Qt::WaitCursor;
    case 12:
        return Qt::ForbiddenCursor;
    case 13:
        return Qt::BusyCursor;
    case 99:
        return Qt::PointingHandCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

int ScreenMousePointer() {
    return g_pointer;
}

void SetScreenMousePointer(int pointer) {
    g_pointer = pointer;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) return;
    if (pointer == vbDefault) {
        if (g_overridden) QApplication::restoreOverrideCursor();
        g_overridden = false;
        return;
    }
    if (g_overridden)
        QApplication::changeOverrideCursor(QCursor(ShapeOf(pointer)));
    else
        QApplication::setOverrideCursor(QCursor(ShapeOf(pointer)));
    g_overridden = true;
}

clsMousePointer::clsMousePointer() : saved_(ScreenMousePointer()) {
    SetScreenMousePointer(vbHourglass);
}
clsMousePointer::~clsMousePointer() {
    SetScreenMousePointer(saved_);
}

void clsMousePointer::SetMousePointer(int substitutePointer) {
    SetScreenMousePointer(substitutePointer);
}

} // namespace fw::forms
