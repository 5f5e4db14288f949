#include "framework/log.h"

namespace fw {

QString GetShellErrorText(int code) {
    const char *text = "";
    switch (code) {
    case 0:
        text = "Out of memory or not enough resources";
        break;
    case 2:
        text = "File not found";
        break;
    case 3:
        text = "Path not found";
        break;
    case 5:
        text = "Access to this file denied";
        break;
    case 8:
        text = "Not enough memory";
        break;
    case 11:
        text = "Invalid .exe file";
        break;
    case 26:
        text = "Sharing violation occured";
        break;
    case 27:
        text = "File name association incomplete or invalid";
        break;
    case 28:
        text = "DDE timeout";
        break;
    case 29:
        text = "DDE transaction failed";
        break;
    case 30:
        text = "Other DDE transaction busy";
        break;
    case 31:
        text = "No application associated with this file extension";
        break;
    case 32:
        text = "DDL not found";
        break;
    }
    return QLatin1String(text) + QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
}

} // namespace fw
