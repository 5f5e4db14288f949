// Identifiers, reference counts with and without aggregation, class factories and
// connection points of the component layer.
#include "platform/com/bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/connection_point.h"
#include "platform/com/object.h"

#include <gtest/gtest.h>

using namespace com;

namespace {

TEST(Guid, WrittenInCapitalsWithBracesAndReadInEitherCase) {
    constexpr Guid g = Guid::From("4db2ddea-226a-4791-9f22-d293b7105258");
    EXPECT_EQ(ToString(g), QStringLiteral("{4DB2DDEA-226A-4791-9F22-D293B7105258}"));
    EXPECT_EQ(ParseGuid(u"{4DB2DDEA-226A-4791-9f22-d293b7105258}"), g);
    EXPECT_EQ(ToString(IUnknown::kIid), QStringLiteral("{00000000-0000-0000-C000-000000000046}"));
    for (const char16_t *bad :
         {u"4DB2DDEA-226A-4791-9F22-D293B7105258", u"{4DB2DDEA-226A-4791-9F22-D293B710525}",
          u"{4DB2DDEA+226A-4791-9F22-D293B7105258}", u"{4DB2DDEA-226A-4791-9F22-D293B710525G}",
          u"{4DB2DDEA-226A-4791-9F22-D293B71052\u00e95}"})
        EXPECT_FALSE(ParseGuid(bad)) << QString::fromUtf16(bad).toStdString();
}

class IThing : public IUnknown {
public:
    static constexpr IID kIid = Guid::From("11111111-2222-3333-4444-555555555555");
    virtual int Value() = 0;

protected:
    ~IThing() = default;
};

Module testModule;
int destroyed = 0;

class Thing : public IThing, public ObjectRoot {
public:
    Thing() : lock_(testModule) {}
    ~Thing() override { ++destroyed; }
    int Value() override { return 42; }

protected:
    void *Interface(const IID &iid) override {
        if (iid == IUnknown::kIid || iid == IThing::kIid) return static_cast<IThing *>(this);
        return nullptr;
    }

private:
    ModuleLock lock_;
};

// An object that aggregates a Thing and hands out its IThing as its own.
class Outer : public IUnknown {
public:
    HRESULT QueryInterface(const IID &iid, void **out) override {
        if (iid == IUnknown::kIid) {
            *out = this;
            AddRef();
            return S_OK;
        }
        return inner->QueryInterface(iid, out);
    }
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    IUnknown *inner = nullptr;
    std::uint32_t refs = 1;
};

TEST(ComObject, CountsReferencesAndDeletesAtTheLastRelease) {
    destroyed = 0;
    ComPtr<IThing> t;
    ASSERT_EQ(Object<Thing>::Create(nullptr, IThing::kIid, t.putVoid()), S_OK);
    EXPECT_EQ(testModule.LockCount(), 1);
    EXPECT_EQ(t->Value(), 42);
    IUnknown *u = nullptr;
    ASSERT_EQ(t->QueryInterface(IUnknown::kIid, reinterpret_cast<void **>(&u)), S_OK);
    EXPECT_EQ(static_cast<void *>(u), static_cast<void *>(t.get()));
    EXPECT_EQ(u->Release(), 1u);
    void *none = &none;
    EXPECT_EQ(t->QueryInterface(IClassFactory::kIid, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    t.reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(testModule.LockCount(), 0);
    EXPECT_EQ(Object<Thing>::Create(nullptr, IThing::kIid, nullptr), E_POINTER);
}

TEST(ComObject, AggregatedItDelegatesToTheOuterObject) {
    destroyed = 0;
    Outer outer;
    void *p = nullptr;
    EXPECT_EQ(Object<Thing>::Create(&outer, IThing::kIid, &p), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(p, nullptr);
    ASSERT_EQ(Object<Thing>::Create(&outer, IUnknown::kIid, &p), S_OK);
    outer.inner = static_cast<IUnknown *>(p);

    IThing *thing = nullptr;
    ASSERT_EQ(outer.QueryInterface(IThing::kIid, reinterpret_cast<void **>(&thing)), S_OK);
    EXPECT_EQ(outer.refs, 2u); // the thing's reference counts on the outer object
    IUnknown *identity = nullptr;
    ASSERT_EQ(thing->QueryInterface(IUnknown::kIid, reinterpret_cast<void **>(&identity)), S_OK);
    EXPECT_EQ(identity, &outer);
    identity->Release();
    thing->Release();
    EXPECT_EQ(outer.refs, 1u);
    EXPECT_EQ(destroyed, 0);
    outer.inner->Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(ComObject, FactoryMakesObjectsAndLocksTheModule) {
    ComPtr<IClassFactory> f;
    ASSERT_EQ(Object<ClassFactory<Thing>>::Create(nullptr, IClassFactory::kIid, f.putVoid(), testModule),
              S_OK);
    EXPECT_EQ(testModule.LockCount(), 1);
    f->LockServer(true);
    ComPtr<IThing> t;
    ASSERT_EQ(f->CreateInstance(nullptr, IThing::kIid, t.putVoid()), S_OK);
    EXPECT_EQ(testModule.LockCount(), 3);
    f.reset();
    t.reset();
    EXPECT_EQ(testModule.LockCount(), 1);
    testModule.Unlock();
}

class Container : public IConnectionPointContainer, public ObjectRoot {
public:
    HRESULT FindConnectionPoint(const IID &iid, IConnectionPoint **out) override {
        if (!(iid == IThing::kIid)) return CONNECT_E_NOCONNECTION;
        *out = point.get();
        point->AddRef();
        return S_OK;
    }
    void Constructed() override {
        Object<ConnectionPointImpl<IThing>>::Create(nullptr, IConnectionPoint::kIid, point.putVoid(), this);
    }
    ComPtr<IConnectionPoint> point;

protected:
    void *Interface(const IID &iid) override {
        if (iid == IUnknown::kIid || iid == IConnectionPointContainer::kIid)
            return static_cast<IConnectionPointContainer *>(this);
        return nullptr;
    }
};

TEST(ConnectionPoint, AdvisesSinksWithCookiesAndUnadvisesThem) {
    destroyed = 0;
    ComPtr<IConnectionPointContainer> c;
    ASSERT_EQ(Object<Container>::Create(nullptr, IConnectionPointContainer::kIid, c.putVoid()), S_OK);
    ComPtr<IConnectionPoint> cp;
    EXPECT_EQ(c->FindConnectionPoint(IClassFactory::kIid, cp.put()), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(c->FindConnectionPoint(IThing::kIid, cp.put()), S_OK);
    ComPtr<IConnectionPointContainer> back;
    ASSERT_EQ(cp->GetConnectionPointContainer(back.put()), S_OK);
    EXPECT_EQ(back.get(), c.get());

    ComPtr<IThing> a, b;
    ASSERT_EQ(Object<Thing>::Create(nullptr, IThing::kIid, a.putVoid()), S_OK);
    ASSERT_EQ(Object<Thing>::Create(nullptr, IThing::kIid, b.putVoid()), S_OK);
    std::uint32_t ca = 0, cb = 0;
    ASSERT_EQ(cp->Advise(a.get(), &ca), S_OK);
    ASSERT_EQ(cp->Advise(b.get(), &cb), S_OK);
    EXPECT_NE(ca, 0u);
    EXPECT_NE(ca, cb);
    auto *impl = static_cast<ConnectionPointImpl<IThing> *>(cp.get());
    EXPECT_EQ(impl->Sinks().size(), 2u);
    EXPECT_EQ(cp->Unadvise(ca), S_OK);
    EXPECT_EQ(cp->Unadvise(ca), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(impl->Sinks().size(), 1u);
    a.reset();
    EXPECT_EQ(destroyed, 1); // the point held its reference only while advised
}

TEST(Bstr, KeepsLengthAndEmbeddedNulsAndNullIsEmpty) {
    const QString text = QStringLiteral("a") + QChar(0) + QStringLiteral("b\u00e9\U0001F3B5");
    BSTR s = ToBstr(text);
    EXPECT_EQ(SysStringLen(s), std::uint32_t(text.size()));
    EXPECT_EQ(FromBstr(s), text);
    EXPECT_EQ(s[text.size()], 0);
    SysFreeString(s);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_TRUE(FromBstr(nullptr).isEmpty());
    SysFreeString(nullptr);
    Bstr owned(QStringLiteral("title"));
    EXPECT_EQ(owned.text(), QStringLiteral("title"));
}

} // namespace
