// The real plug-in library, loaded as the player host loads it: its registration, its
// entry points, and what it publishes for each call of a player core.
#include "platform/com/server_library.h"
#include "platform/registry/tests/registry_fixture.h"
#include "wmp-plugin/tests/fake_core.h"

#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;
using namespace wmptest;
using reg::Hive;

namespace {

constexpr CLSID kClsid = Guid::From("4DB2DDEA-226A-4791-9F22-D293B7105258");
const QString kClassKey = u"CLSID\\{4DB2DDEA-226A-4791-9F22-D293B7105258}"_s;
const QString kDataKey =
    u"Software\\Microsoft\\MediaPlayer\\UIPlugins\\{4DB2DDEA-226A-4791-9F22-D293B7105258}"_s;
const QString kPluginKey =
    u"SOFTWARE\\Microsoft\\MediaPlayer\\UIPlugins\\{4DB2DDEA-226A-4791-9F22-D293B7105258}"_s;
const QStringList kValueNames = {u"Status"_s, u"Artist"_s,   u"Title"_s,    u"Album"_s,       u"Genre"_s,
                                 u"Year"_s,   u"SubTitle"_s, u"Composer"_s, u"AlbumArtist"_s, u"Conductor"_s,
                                 u"Writer"_s, u"Producer"_s, u"Bitrate"_s,  u"Duration"_s};
const QStringList kAttributeNames = {
    u"artist"_s,      u"title"_s,       u"album"_s,          u"WM/Genre"_s,     u"WM/Year"_s,
    u"WM/SubTitle"_s, u"WM/Composer"_s, u"WM/AlbumArtist"_s, u"WM/Conductor"_s, u"WM/Writer"_s,
    u"WM/Producer"_s, u"Bitrate"_s,     u"Duration"_s};

class Plugin : public RegistryFixture {
protected:
    void SetUp() override {
        QString error;
        lib = ServerLibrary::Load(QStringLiteral(SONVALE_PLUGIN), &error);
        ASSERT_TRUE(lib) << error.toStdString();
    }
    void TearDown() override {
        if (lib) {
            EXPECT_EQ(lib->CanUnloadNow(), S_OK) << "objects of the library still live";
        }
    }

    HRESULT call(const char *entry) {
        const auto f = reinterpret_cast<DllRegisterServerFn>(lib->Symbol(entry));
        return f ? f() : E_UNEXPECTED;
    }
    ComPtr<IWMPPluginUI> create() {
        ComPtr<IClassFactory> factory;
        EXPECT_EQ(lib->GetClassObject(kClsid, IClassFactory::kIid, factory.putVoid()), S_OK);
        ComPtr<IWMPPluginUI> plugin;
        if (factory) {
            EXPECT_EQ(factory->CreateInstance(nullptr, IWMPPluginUI::kIid, plugin.putVoid()), S_OK);
        }
        return plugin;
    }
    static QString value(const QString &name) {
        const auto v = reg::QueryValue(Hive::CurrentUser, kDataKey, name);
        return v ? v->text : u"<missing>"_s;
    }
    // Every published value, Status first.
    static QStringList values() {
        QStringList all;
        for (const QString &n : kValueNames) all << value(n);
        return all;
    }
    // A core playing a media item whose every attribute has a text of its own.
    static ComPtr<IWMPCore> playingCore(const QString &tag = u"one"_s) {
        ComPtr<IWMPCore> core = Make<FakeCore, IWMPCore>();
        ComPtr<IWMPMedia> media = Make<FakeMedia, IWMPMedia>();
        for (const QString &a : kAttributeNames)
            static_cast<FakeMedia *>(media.get())->attributes[a] = a + u' ' + tag;
        static_cast<FakeCore *>(core.get())->media = media;
        static_cast<FakeCore *>(core.get())->state = wmppsPlaying;
        return core;
    }
    static QStringList published(const QString &status, const QString &tag) {
        QStringList all{status};
        for (const QString &a : kAttributeNames) all << a + u' ' + tag;
        return all;
    }

    std::unique_ptr<ServerLibrary> lib;
};

TEST_F(Plugin, ExportsExactlyTheFourEntryPoints) {
    QProcess nm;
    nm.start(u"nm"_s, {u"-D"_s, u"--defined-only"_s, u"--format=posix"_s, QStringLiteral(SONVALE_PLUGIN)});
    if (!nm.waitForFinished(30000) || nm.exitCode() != 0) GTEST_SKIP() << "nm cannot run";
    QStringList names;
    for (const QString &line : QString::fromUtf8(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        names << line.section(u' ', 0, 0);
    names.sort();
    EXPECT_EQ(names, (QStringList{u"DllCanUnloadNow"_s, u"DllGetClassObject"_s, u"DllRegisterServer"_s,
                                  u"DllUnregisterServer"_s}));
}

TEST_F(Plugin, RegistrationWritesTheThreeKeysAndUnregistrationRemovesThemKeepingParents) {
    // Stale content of an earlier registration, and neighbours that must stay.
    ASSERT_TRUE(reg::SetValue(Hive::ClassesRoot, kClassKey + u"\\Stale"_s, u"x"_s, reg::SzValue(u"old"_s)));
    ASSERT_TRUE(reg::SetValue(Hive::ClassesRoot, kClassKey, u"Extra"_s, reg::SzValue(u"old"_s)));
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, kDataKey, u"Title"_s, reg::SzValue(u"old title"_s)));
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, kDataKey, u"Leftover"_s, reg::SzValue(u"old"_s)));
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, u"Software\\Microsoft\\MediaPlayer\\UIPlugins"_s, u"Mine"_s,
                              reg::SzValue(u"kept"_s)));
    ASSERT_TRUE(reg::SetValue(Hive::LocalMachine, u"SOFTWARE\\Microsoft\\MediaPlayer\\UIPlugins\\{Other}"_s,
                              u"Capabilities"_s, reg::DwordValue(1)));

    ASSERT_EQ(call("DllRegisterServer"), S_OK);
    EXPECT_EQ(reg::ValueNames(Hive::ClassesRoot, kClassKey), QStringList{QString()});
    EXPECT_EQ(reg::QueryValue(Hive::ClassesRoot, kClassKey, QString()), reg::SzValue(u"Sonvale4WMP Class"_s));
    EXPECT_EQ(reg::SubKeys(Hive::ClassesRoot, kClassKey), QStringList{u"InprocServer32"_s});
    const QString server = kClassKey + u"\\InprocServer32"_s;
    EXPECT_EQ(reg::ValueNames(Hive::ClassesRoot, server), (QStringList{QString(), u"ThreadingModel"_s}));
    EXPECT_EQ(reg::QueryValue(Hive::ClassesRoot, server, QString()),
              reg::SzValue(QFileInfo(QStringLiteral(SONVALE_PLUGIN)).absoluteFilePath()));
    EXPECT_EQ(reg::QueryValue(Hive::ClassesRoot, server, u"ThreadingModel"_s), reg::SzValue(u"Apartment"_s));

    EXPECT_EQ(reg::ValueNames(Hive::CurrentUser, kDataKey), kValueNames);
    EXPECT_EQ(values(), QStringList(14, QString()));

    EXPECT_EQ(reg::ValueNames(Hive::LocalMachine, kPluginKey),
              (QStringList{u"FriendlyName"_s, u"Description"_s, u"Capabilities"_s}));
    EXPECT_EQ(reg::QueryValue(Hive::LocalMachine, kPluginKey, u"FriendlyName"_s),
              reg::SzValue(u"res://Sonvale4WMP.dll/RT_STRING/#102"_s));
    EXPECT_EQ(reg::QueryValue(Hive::LocalMachine, kPluginKey, u"Description"_s),
              reg::SzValue(u"res://Sonvale4WMP.dll/RT_STRING/#103"_s));
    EXPECT_EQ(reg::QueryValue(Hive::LocalMachine, kPluginKey, u"Capabilities"_s),
              reg::DwordValue(0x40000001));

    ASSERT_EQ(call("DllUnregisterServer"), S_OK);
    EXPECT_FALSE(reg::KeyExists(Hive::ClassesRoot, kClassKey));
    EXPECT_FALSE(reg::KeyExists(Hive::CurrentUser, kDataKey));
    EXPECT_FALSE(reg::KeyExists(Hive::LocalMachine, kPluginKey));
    EXPECT_TRUE(reg::KeyExists(Hive::ClassesRoot, u"CLSID"_s));
    EXPECT_EQ(reg::QueryValue(Hive::CurrentUser, u"Software\\Microsoft\\MediaPlayer\\UIPlugins"_s, u"Mine"_s),
              reg::SzValue(u"kept"_s));
    EXPECT_TRUE(
        reg::KeyExists(Hive::LocalMachine, u"SOFTWARE\\Microsoft\\MediaPlayer\\UIPlugins\\{Other}"_s));
}

TEST_F(Plugin, OnlyItsOwnClassIsServedAndItMayBeAggregated) {
    void *p = &p;
    EXPECT_EQ(lib->GetClassObject(IUnknown::kIid, IClassFactory::kIid, &p), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(p, nullptr);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(lib->GetClassObject(kClsid, IClassFactory::kIid, factory.putVoid()), S_OK);
    EXPECT_EQ(lib->CanUnloadNow(), S_FALSE); // the factory counts
    ComPtr<IUnknown> inner;
    // An outer object that never receives calls: the inner unknown answers for itself.
    IUnknown *outer = reinterpret_cast<IUnknown *>(factory.get());
    EXPECT_EQ(factory->CreateInstance(outer, IWMPPluginUI::kIid, inner.putVoid()), CLASS_E_NOAGGREGATION);
    ASSERT_EQ(factory->CreateInstance(outer, IUnknown::kIid, inner.putVoid()), S_OK);
    ComPtr<IWMPPluginUI> ui;
    ASSERT_EQ(inner->QueryInterface(IWMPPluginUI::kIid, ui.putVoid()), S_OK);
    ui.reset(); // counted on the outer object
    inner.reset();
    factory.reset();
}

TEST_F(Plugin, WritesLoadedAndUnloadedAndHoldsTheModuleWhileItLives) {
    ASSERT_EQ(call("DllRegisterServer"), S_OK);
    ComPtr<IWMPPluginUI> plugin = create();
    ASSERT_TRUE(plugin);
    EXPECT_EQ(value(u"Status"_s), u"Loaded"_s);
    EXPECT_EQ(lib->CanUnloadNow(), S_FALSE);
    ComPtr<IWMPEvents> events = plugin.As<IWMPEvents>();
    ASSERT_TRUE(events);
    EXPECT_EQ(events.As<IWMPPluginUI>().get(), plugin.get());
    events.reset();
    // Loaded with nothing open: SetCore publishes nothing and Status stays.
    ComPtr<IWMPCore> core = Make<FakeCore, IWMPCore>();
    EXPECT_EQ(plugin->SetCore(core.get()), S_OK);
    EXPECT_EQ(values(), QStringList{u"Loaded"_s} + QStringList(13, QString()));
    EXPECT_EQ(plugin->SetCore(nullptr), S_OK);
    plugin.reset();
    EXPECT_EQ(value(u"Status"_s), u"Unloaded"_s);
    EXPECT_EQ(lib->CanUnloadNow(), S_OK);
}

TEST_F(Plugin, PluginUiCallsAreNotImplementedAndGetPropertyChecksItsResult) {
    ComPtr<IWMPPluginUI> plugin = create();
    ASSERT_TRUE(plugin);
    Variant v;
    EXPECT_EQ(plugin->GetProperty(u"name", nullptr), E_POINTER);
    EXPECT_EQ(plugin->GetProperty(u"name", &v), E_NOTIMPL);
    EXPECT_EQ(plugin->SetProperty(u"name", &v), E_NOTIMPL);
    void *window = nullptr;
    EXPECT_EQ(plugin->Create(nullptr, &window), E_NOTIMPL);
    EXPECT_EQ(plugin->Destroy(), E_NOTIMPL);
    EXPECT_EQ(plugin->DisplayPropertyPage(nullptr), E_NOTIMPL);
    EXPECT_EQ(plugin->TranslateAccelerator(nullptr), E_NOTIMPL);
}

TEST_F(Plugin, WithoutItsRegistrationNothingIsWrittenAndTheKeyIsNeverCreated) {
    ComPtr<IWMPPluginUI> plugin = create();
    ASSERT_TRUE(plugin);
    ComPtr<IWMPCore> core = playingCore();
    EXPECT_EQ(plugin->SetCore(core.get()), S_OK);
    static_cast<FakeCore *>(core.get())->Fire(wmppsPaused);
    static_cast<FakeCore *>(core.get())->Fire(wmppsPlaying);
    EXPECT_EQ(plugin->SetCore(nullptr), S_OK);
    plugin.reset();
    EXPECT_FALSE(reg::KeyExists(Hive::CurrentUser, kDataKey));
    EXPECT_FALSE(reg::KeyExists(Hive::CurrentUser, u"Software\\Microsoft\\MediaPlayer\\UIPlugins"_s));
}

struct StateCase {
    const char *what;
    std::int32_t state;
    const char *status; // Status afterwards
    bool publishes;     // the attributes of the new item are written too
};

class PlayStateChange : public Plugin, public ::testing::WithParamInterface<StateCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, PlayStateChange,
                         ::testing::Values(StateCase{"undefined", 0, "Undefined", false},
                                           StateCase{"stopped", 1, "Stopp", false},
                                           StateCase{"paused", 2, "Pause", false},
                                           StateCase{"playing", 3, "Playing", true},
                                           StateCase{"scanning", 4, "sentinel", false},
                                           StateCase{"buffering", 6, "sentinel", false},
                                           StateCase{"transitioning", 9, "sentinel", false},
                                           StateCase{"ready", 10, "sentinel", false},
                                           StateCase{"reconnecting", 11, "sentinel", false},
                                           StateCase{"negative", -1, "sentinel", false}),
                         CaseName());

TEST_P(PlayStateChange, WritesTheStateWordAndPublishesOnlyWhenPlaying) {
    const StateCase &c = GetParam();
    ASSERT_EQ(call("DllRegisterServer"), S_OK);
    ComPtr<IWMPPluginUI> plugin = create();
    ComPtr<IWMPCore> core = playingCore(u"one"_s);
    auto *fake = static_cast<FakeCore *>(core.get());
    ASSERT_EQ(plugin->SetCore(core.get()), S_OK);
    EXPECT_EQ(values(), published(u"Playing"_s, u"one"_s));
    // The player moves on to another item; the plug-in learns of it only by the event.
    for (const QString &a : kAttributeNames)
        static_cast<FakeMedia *>(fake->media.get())->attributes[a] = a + u" two"_s;
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, kDataKey, u"Status"_s, reg::SzValue(u"sentinel"_s)));
    fake->Fire(c.state);
    QStringList expected = published(QLatin1String(c.status), c.publishes ? u"two"_s : u"one"_s);
    EXPECT_EQ(values(), expected);
    EXPECT_EQ(plugin->SetCore(nullptr), S_OK);
    EXPECT_EQ(fake->fakePoint().SinkCount(), 0u);
}

TEST_F(Plugin, APublicationTakesTheStateWordOfTheCoresPlayState) {
    ASSERT_EQ(call("DllRegisterServer"), S_OK);
    const struct {
        std::int32_t state;
        QString word;
    } cases[] = {{0, u"Undefined"_s}, {1, u"Stopp"_s},   {2, u"Pause"_s},  {3, u"Playing"_s},
                 {4, u"Unknown"_s},   {9, u"Unknown"_s}, {10, u"Ready"_s}, {11, u"Unknown"_s}};
    ComPtr<IWMPPluginUI> plugin = create();
    for (const auto &c : cases) {
        ComPtr<IWMPCore> core = playingCore();
        static_cast<FakeCore *>(core.get())->state = c.state;
        ASSERT_EQ(plugin->SetCore(core.get()), S_OK);
        EXPECT_EQ(values(), published(c.word, u"one"_s)) << c.state;
    }
    plugin->SetCore(nullptr);
}

TEST_F(Plugin, SetCoreFailuresReturnTheirCodeAndPublishNothing) {
    ASSERT_EQ(call("DllRegisterServer"), S_OK);
    enum Step { NoContainer, NoPoint, AdviseFails, ZeroCookie };
    const struct {
        Step step;
        HRESULT result;
    } cases[] = {{NoContainer, E_NOINTERFACE},
                 {NoPoint, CONNECT_E_NOCONNECTION},
                 {AdviseFails, CONNECT_E_CANNOTCONNECT},
                 {ZeroCookie, S_OK}};
    ComPtr<IWMPPluginUI> plugin = create();
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.step));
        ComPtr<IWMPCore> core = playingCore();
        auto *fake = static_cast<FakeCore *>(core.get());
        fake->noContainer = c.step == NoContainer;
        if (c.step == NoPoint) fake->findResult = CONNECT_E_NOCONNECTION;
        if (c.step == AdviseFails) fake->fakePoint().adviseResult = CONNECT_E_CANNOTCONNECT;
        fake->fakePoint().zeroCookie = c.step == ZeroCookie;
        const std::uint32_t coreRefs = RefCount(core.get());
        const std::uint32_t pointRefs = RefCount(fake->point.get());

        EXPECT_EQ(plugin->SetCore(core.get()), c.result);
        EXPECT_EQ(value(u"Status"_s), u"Loaded"_s);
        EXPECT_EQ(value(u"Title"_s), QString());
        EXPECT_EQ(RefCount(core.get()), coreRefs + 1);     // the core stays held
        EXPECT_EQ(RefCount(fake->point.get()), pointRefs); // the point does not
        EXPECT_EQ(fake->fakePoint().SinkCount(), 0u);
        EXPECT_EQ(plugin->SetCore(nullptr), S_OK);
        EXPECT_EQ(RefCount(core.get()), coreRefs);
    }
    // A working core after a failing one: advised, published, and released again.
    ComPtr<IWMPCore> core = playingCore();
    auto *fake = static_cast<FakeCore *>(core.get());
    const std::uint32_t coreRefs = RefCount(core.get());
    ASSERT_EQ(plugin->SetCore(core.get()), S_OK);
    EXPECT_EQ(fake->fakePoint().SinkCount(), 1u);
    EXPECT_EQ(value(u"Status"_s), u"Playing"_s);
    ASSERT_EQ(plugin->SetCore(core.get()), S_OK); // a second core call releases the first advise
    EXPECT_EQ(fake->fakePoint().SinkCount(), 1u);
    plugin.reset(); // the advise holds the plug-in: it lives on until SetCore(nullptr)
    EXPECT_EQ(value(u"Status"_s), u"Playing"_s);
    for (const auto &sink : fake->fakePoint().Sinks()) sink.As<IWMPPluginUI>()->SetCore(nullptr);
    EXPECT_EQ(value(u"Status"_s), u"Unloaded"_s);
    EXPECT_EQ(RefCount(core.get()), coreRefs);
}

TEST_F(Plugin, TextsAreCutToTheirBufferOnCharacterBoundariesAndFailedLookupsGiveEmptyValues) {
    ASSERT_EQ(call("DllRegisterServer"), S_OK);
    const auto a = [](int n) { return QString(n, u'a'); };
    const struct {
        QString text, stored;
    } cases[] = {
        {a(258), a(258)},
        {a(259), a(259)},
        {a(260), a(259)},
        {a(257) + u"\u00e9"_s, a(257) + u"\u00e9"_s}, // 2-byte character ends at 259
        {a(258) + u"\u00e9"_s, a(258)},               // ... would end at 260
        {a(256) + u"\u20ac"_s, a(256) + u"\u20ac"_s}, // 3-byte
        {a(257) + u"\u20ac"_s, a(257)},
        {a(258) + u"\u20ac"_s, a(258)},
        {a(255) + u"\U0001F3B5"_s, a(255) + u"\U0001F3B5"_s}, // 4-byte
        {a(256) + u"\U0001F3B5"_s, a(256)},
        {a(258) + u"\U0001F3B5"_s, a(258)},
        {u"100% %MODULE% %s"_s, u"100% %MODULE% %s"_s},
        {u"before"_s + QChar(0) + u"after"_s, u"before"_s},
    };
    ComPtr<IWMPPluginUI> plugin = create();
    for (const auto &c : cases) {
        ComPtr<IWMPCore> core = playingCore();
        auto *media = static_cast<FakeMedia *>(static_cast<FakeCore *>(core.get())->media.get());
        media->attributes[u"title"_s] = c.text;
        media->failing = {u"artist"_s, u"Duration"_s};
        ASSERT_EQ(plugin->SetCore(core.get()), S_OK);
        EXPECT_EQ(value(u"Title"_s), c.stored) << c.text.toStdString();
        EXPECT_EQ(value(u"Artist"_s), QString());
        EXPECT_EQ(value(u"Duration"_s), QString());
        EXPECT_EQ(value(u"Album"_s), u"album one"_s);
    }
    plugin->SetCore(nullptr);
}

} // namespace
