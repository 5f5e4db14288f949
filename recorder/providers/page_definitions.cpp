#include "recorder/providers/page_definitions.h"
#include "platform/ini/ini.h"
#include "recorder/providers/skip_errors.h"

namespace providers {

namespace {

constexpr int kValueBuffer = 1024;
constexpr int kSectionListBuffer = 32767;

QString Part(const QStringList &parts, int i) {
    return i < parts.size() ? parts[i] : QString();
}

} // namespace

QList<PageDefinition> LoadDefinitions(const QString &file) {
    QList<PageDefinition> out;
    // Read and parsed once: a file of thousands of definitions loads as fast as its size allows.
    const ini::Snapshot snapshot(file);
    QStringList sections;
    SkipErrors([&] { sections = snapshot.SectionNames(kSectionListBuffer); });
    for (const QString &section : sections) {
        if (!section.startsWith(QLatin1String("- "))) continue;
        out.append(PageDefinition());
        PageDefinition &d = out.last();
        auto read = [&](const char *key) {
            return snapshot.GetString(section, QLatin1String(key), QString(), kValueBuffer);
        };
        auto rule = [&](const char *key, FieldRule &r) {
            const QStringList p = read(key).split(u';');
            r = FieldRule{Part(p, 0), Part(p, 1), Part(p, 2)};
        };
        SkipErrors([&] { d.Name = read("Name"); });
        SkipErrors([&] {
            const QStringList p = read("Window&Doc").split(u';');
            d.WindowClass = Part(p, 0);
            d.WindowTitle = Part(p, 1);
            d.DocTitle = Part(p, 2);
            d.DocURL = Part(p, 3);
        });
        SkipErrors([&] { rule("Station", d.Station); });
        SkipErrors([&] { rule("StationDesc", d.StationDesc); });
        SkipErrors([&] { rule("Artist", d.Artist); });
        SkipErrors([&] { rule("Title", d.Title); });
        SkipErrors([&] { rule("Album", d.Album); });
        SkipErrors([&] { rule("Cover", d.Cover); });
        SkipErrors([&] { rule("Status", d.Status); });
        SkipErrors([&] { rule("Restart", d.Restart); });
    }
    return out;
}

} // namespace providers
