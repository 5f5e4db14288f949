// Test helper: sets <count> values "<prefix><n>" = n under one key of HKEY_CURRENT_USER
// (in the hive folder the environment names) and reads each back at once. Exits 0 when
// every write succeeded and was visible. With a fourth argument "report" it prints the number
// of each completed write, for tests that kill it.
#include "platform/registry/registry.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: registry_writer KEY PREFIX COUNT [report]\n");
        return 2;
    }
    const QString key = QString::fromLocal8Bit(argv[1]);
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    const int count = std::atoi(argv[3]);
    const bool report = argc == 5;
    for (int n = 0; n < count; ++n) {
        const QString name = prefix + QString::number(n);
        if (!reg::SetValue(reg::Hive::CurrentUser, key, name, reg::DwordValue(n))) return 1;
        const std::optional<reg::Value> back = reg::QueryValue(reg::Hive::CurrentUser, key, name);
        if (!back || back->bytes != reg::DwordValue(n).bytes) return 1;
        if (report) {
            std::printf("%d\n", n);
            std::fflush(stdout);
        }
    }
    return 0;
}
