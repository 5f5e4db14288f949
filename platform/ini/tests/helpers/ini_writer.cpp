// Test helper: writes <count> keys "<prefix><n>" = n into one section of an INI file and
// reads each back at once. Exits 0 when every write succeeded and was visible.
#include "platform/ini/ini.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: ini_writer FILE SECTION PREFIX COUNT\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QString section = QString::fromLocal8Bit(argv[2]);
    const QString prefix = QString::fromLocal8Bit(argv[3]);
    const int count = std::atoi(argv[4]);
    for (int n = 0; n < count; ++n) {
        const QString key = prefix + QString::number(n);
        if (!ini::WriteString(file, section, key, QString::number(n))) return 1;
        if (ini::GetInt(file, section, key, -1) != n) return 1;
    }
    return 0;
}
