// Test helper: writes <count> keys "<prefix><n>" = n into one section of an INI file and
// reads each back at once. Exits 0 when every write succeeded and was visible. With a fifth
// argument "report" it prints the number of each completed write, for tests that kill it.
#include "platform/ini/ini.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: ini_writer FILE SECTION PREFIX COUNT [report]\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QString section = QString::fromLocal8Bit(argv[2]);
    const QString prefix = QString::fromLocal8Bit(argv[3]);
    const int count = std::atoi(argv[4]);
    const bool report = argc == 6;
    for (int n = 0; n < count; ++n) {
        const QString key = prefix + QString::number(n);
        if (!ini::WriteString(file, section, key, QString::number(n))) return 1;
        if (ini::GetInt(file, section, key, -1) != n) return 1;
        if (report) {
            std::printf("%d\n", n);
            std::fflush(stdout);
        }
    }
    return 0;
}
