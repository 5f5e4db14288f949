// Host objects seen from scripts: members, indexed properties, Let and Set, ByRef and
// optional arguments, default members, enumeration, release, and re-entrant hosts.
#include "platform/script/script_error.h"
#include "platform/script/tests/script_harness.h"

#include <gtest/gtest.h>

using namespace script;
using script::testing::Harness;

namespace {

int liveElements = 0;

// An element with a title and an inner text; its default member is the inner text.
class Element : public MemberObject {
public:
    Element(const QString &name, const QString &title, const QString &text)
        : MemberObject(QStringLiteral("Element")) {
        ++liveElements;
        addProperty(QStringLiteral("name"), [name](Args &) { return Value(name); });
        addProperty(
            QStringLiteral("title"), [this](Args &) { return Value(title_); },
            [this](const Args &, const Value &v) { title_ = v.toText(); });
        addProperty(QStringLiteral("innerText"), [text](Args &) { return Value(text); });
        setDefaultMember(QStringLiteral("innerText"));
        title_ = title;
    }
    ~Element() override { --liveElements; }

private:
    QString title_;
};

// The element collection: all(index), all("name"), length, For Each.
class Collection : public HostObject {
public:
    std::vector<ObjectPtr> items;
    QString className() const override { return QStringLiteral("Collection"); }
    QString defaultMember() const override { return QStringLiteral("item"); }
    Value getProperty(const QString &name, Args &args) override {
        if (name.compare(QLatin1String("length"), Qt::CaseInsensitive) == 0)
            return Value::fromLong(static_cast<std::int32_t>(items.size()));
        if (name.compare(QLatin1String("item"), Qt::CaseInsensitive) != 0)
            return HostObject::getProperty(name, args);
        expectArgs(args, 1, 1);
        if (args[0].isString()) {
            for (const ObjectPtr &o : items) {
                Args none;
                if (o->getProperty(QStringLiteral("name"), none).toText() == args[0].rawString())
                    return Value(o);
            }
            return Value::nothing();
        }
        const std::int32_t i = args[0].toLong();
        if (i < 0 || i >= static_cast<std::int32_t>(items.size())) throwError(err::InvalidCall);
        return Value(items[static_cast<std::size_t>(i)]);
    }
    bool enumerate(std::vector<Value> &out) override {
        for (const ObjectPtr &o : items) out.emplace_back(o);
        return true;
    }
};

struct Document {
    std::shared_ptr<MemberObject> object = std::make_shared<MemberObject>(QStringLiteral("HTMLDocument"));
    std::shared_ptr<Collection> all = std::make_shared<Collection>();
    QString title = QStringLiteral("Station - Song");
    Value child;
    bool childWasSet = false;
    QStringList calls;

    Document() {
        all->items.push_back(
            std::make_shared<Element>(QStringLiteral("a"), QStringLiteral("Artist"), QStringLiteral("Band")));
        all->items.push_back(
            std::make_shared<Element>(QStringLiteral("b"), QString(), QStringLiteral("Track")));
        MemberObject &o = *object;
        o.addProperty(
            QStringLiteral("title"), [this](Args &) { return Value(title); },
            [this](const Args &, const Value &v) { title = v.toText(); });
        o.addProperty(QStringLiteral("all"), [this](Args &args) {
            if (args.empty()) return Value(std::static_pointer_cast<HostObject>(all));
            return all->getProperty(QStringLiteral("item"), args);
        });
        o.addProperty(
            QStringLiteral("child"), [this](Args &) { return child; },
            [this](const Args &, const Value &v) {
                child = v;
                childWasSet = v.isObject();
            });
        o.addMethod(QStringLiteral("Swap"), [](Args &args) {
            expectArgs(args, 2, 2);
            std::swap(args[0], args[1]);
            return Value();
        });
        o.addMethod(QStringLiteral("Describe"), [](Args &args) {
            QStringList parts;
            for (const Value &v : args) parts << (v.isMissing() ? QStringLiteral("-") : v.toText());
            return Value(parts.join(u','));
        });
        o.addMethod(QStringLiteral("MakeElement"), [](Args &) {
            return Value(std::static_pointer_cast<HostObject>(
                std::make_shared<Element>(QStringLiteral("n"), QString(), QStringLiteral("new"))));
        });
        o.addMethod(QStringLiteral("Live"), [](Args &) { return Value::fromLong(liveElements); });
        o.addMethod(QStringLiteral("Fail"), [](Args &args) -> Value {
            if (args.empty()) throw std::runtime_error("device gone");
            throw ScriptError(5, QStringLiteral("bad argument"));
        });
        o.addMethod(QStringLiteral("Note"), [this](Args &args) {
            calls << argOrEmpty(args, 0).toText();
            return Value();
        });
    }
};

QString evalText(ScriptControl &sc, const char *expr) {
    const auto v = sc.eval(QString::fromUtf8(expr));
    if (!v)
        return QStringLiteral("error ") + QString::number(sc.error().number) + u' ' + sc.error().description;
    return v->isObject() ? typeName(*v) : v->toText();
}

} // namespace

TEST(ScriptHostObjects, NamedObjectAndGlobalMembers) {
    Harness h;
    Document doc;
    ASSERT_TRUE(h.sc.addObject(QStringLiteral("Doc"), doc.object, true));
    EXPECT_EQ(evalText(h.sc, "title"), QStringLiteral("Station - Song"));
    EXPECT_EQ(evalText(h.sc, "DOC.Title"), QStringLiteral("Station - Song"));
    EXPECT_EQ(evalText(h.sc, "Left(title, 7)"), QStringLiteral("Station"));
    EXPECT_EQ(evalText(h.sc, "Doc.all(0).title"), QStringLiteral("Artist"));
    EXPECT_EQ(evalText(h.sc, "all(1).innerText"), QStringLiteral("Track"));
    EXPECT_EQ(evalText(h.sc, "all(\"b\").innerText & all.length"), QStringLiteral("Track2"));
    EXPECT_EQ(evalText(h.sc, "Doc.all(\"zz\") Is Nothing"), QStringLiteral("True"));
    EXPECT_EQ(evalText(h.sc, "Doc.nosuch"),
              QStringLiteral("error 438 Object doesn't support this property or method: 'nosuch'"));
    ASSERT_TRUE(h.sc.executeStatement(QStringLiteral("title = \"changed\" : Doc.all(1).title = \"T\"")));
    EXPECT_EQ(doc.title, QStringLiteral("changed"));
    EXPECT_EQ(evalText(h.sc, "all(1).title"), QStringLiteral("T"));
    EXPECT_FALSE(h.sc.addObject(QStringLiteral("doc"), doc.object));
    EXPECT_EQ(h.sc.error().number, err::NameRedefined);
}

TEST(ScriptHostObjects, ByRefAndOptionalArguments) {
    Harness h;
    Document doc;
    h.sc.addObject(QStringLiteral("Doc"), doc.object, true);
    ASSERT_TRUE(h.runMain(QStringLiteral("Sub Main\n"
                                         "  Dim a, b : a = 1 : b = 2\n"
                                         "  Doc.Swap a, b\n  Host.Echo a, b\n"
                                         "  Swap a, b\n  Host.Echo a, b\n"
                                         "  Doc.Swap (a), b\n  Host.Echo a, b\n"
                                         "  Host.Echo Doc.Describe(1, , 3), Describe(, \"x\")\n"
                                         "  Doc.Note \"statement form\"\n"
                                         "End Sub")))
        << h.sc.error().description.toStdString();
    EXPECT_EQ(h.out.join(u'|'), QStringLiteral("2 1|1 2|1 1|1,-,3 -,x"));
    EXPECT_EQ(doc.calls, QStringList{QStringLiteral("statement form")});
}

TEST(ScriptHostObjects, DefaultMembersLetAndSet) {
    Harness h;
    Document doc;
    h.sc.addObject(QStringLiteral("Doc"), doc.object);
    ASSERT_TRUE(
        h.runMain(QStringLiteral("Sub Main\n"
                                 "  Dim t, e\n"
                                 "  t = Doc.all(0)\n  Host.Echo TypeName(t), t\n"
                                 "  Set e = Doc.all(0)\n  Host.Echo TypeName(e), e & \"!\", e = \"Band\"\n"
                                 "  Host.Echo Doc.all()(1), Doc.all.item(1)\n"
                                 "  Doc.child = e\n  Host.Echo TypeName(Doc.child)\n"
                                 "  Set Doc.child = e\n  Host.Echo TypeName(Doc.child)\n"
                                 "End Sub")))
        << h.sc.error().description.toStdString();
    EXPECT_EQ(h.out.join(u'|'), QStringLiteral("String Band|Element Band! True|Track Track|String|Element"));
    EXPECT_TRUE(doc.childWasSet);
    EXPECT_FALSE(h.sc.executeStatement(QStringLiteral("Set x = 5")));
    EXPECT_EQ(h.sc.error().number, err::ObjectRequired);
    EXPECT_FALSE(h.sc.executeStatement(QStringLiteral("Dim r : Set r = New RegExp : x = r")));
    EXPECT_EQ(h.sc.error().number, err::NoSuchMember);
}

TEST(ScriptHostObjects, ForEachOverHostCollections) {
    Harness h;
    Document doc;
    h.sc.addObject(QStringLiteral("Doc"), doc.object);
    ASSERT_TRUE(h.runMain(QStringLiteral(
        "Sub Main\n  Dim el, s\n  For Each el In Doc.all\n    s = s & el.name & \"=\" & el & \";\"\n"
        "  Next\n  Host.Echo s\nEnd Sub")));
    EXPECT_EQ(h.out.join(u'|'), QStringLiteral("a=Band;b=Track;"));
}

TEST(ScriptHostObjects, NotACollectionFailsForEach) {
    Harness h;
    Document doc;
    h.sc.addObject(QStringLiteral("Doc"), doc.object);
    EXPECT_FALSE(h.runMain(QStringLiteral("Sub Main\n  Dim x\n  For Each x In Doc\n  Next\nEnd Sub")));
    EXPECT_EQ(h.sc.error().number, err::NotACollection);
    EXPECT_EQ(h.sc.error().line, 3);
}

TEST(ScriptHostObjects, ObjectsGoWhenTheLastReferenceGoes) {
    Harness h;
    Document doc;
    h.sc.addObject(QStringLiteral("Doc"), doc.object);
    const int before = liveElements;
    ASSERT_TRUE(h.runMain(
        QStringLiteral("Sub Local\n  Dim e : Set e = Doc.MakeElement()\n  Host.Echo Doc.Live\nEnd Sub\n"
                       "Sub Main\n"
                       "  Dim e, f\n  Set e = Doc.MakeElement()\n  Host.Echo Doc.Live\n"
                       "  Set f = e\n  Set e = Nothing\n  Host.Echo Doc.Live\n"
                       "  f = 0\n  Host.Echo Doc.Live\n"
                       "  Local\n  Host.Echo Doc.Live\n"
                       "  Host.Echo Doc.MakeElement().innerText, Doc.Live\n"
                       "End Sub")));
    const QString b = QString::number(before), b1 = QString::number(before + 1);
    EXPECT_EQ(h.out, (QStringList{b1, b1, b, b1, b, QStringLiteral("new ") + b}));

    std::weak_ptr<HostObject> watched = doc.object;
    doc.object.reset();
    EXPECT_FALSE(watched.expired()); // still added to the control
    h.sc.reset();
    EXPECT_TRUE(watched.expired());
}

TEST(ScriptHostObjects, HostFailuresBecomeScriptErrors) {
    Harness h;
    Document doc;
    h.sc.addObject(QStringLiteral("Doc"), doc.object);
    ASSERT_TRUE(h.runMain(QStringLiteral(
        "Sub Main\n  On Error Resume Next\n  Doc.Fail 1\n  Host.Echo Err.Number, Err.Description\n"
        "  Doc.Fail\n  Host.Echo Err.Number, Err.Description\n"
        "  Doc.Missing\n  Host.Echo Err.Number\nEnd Sub")));
    EXPECT_EQ(h.out.join(u'|'), QStringLiteral("5 bad argument|440 device gone|438"));
    EXPECT_FALSE(h.runMain(QStringLiteral("Sub Main\n  Doc.Fail 1\nEnd Sub")));
    EXPECT_EQ(h.sc.error().number, 5);
    EXPECT_EQ(h.sc.error().line, 2);
    EXPECT_EQ(h.sc.error().text, QStringLiteral("  Doc.Fail 1"));
}

// A host member that resets the control and adds other code while the script that called
// it is still running, as hosts do when they pump events.
TEST(ScriptHostObjects, ResetAndAddCodeWhileRunning) {
    ScriptControl sc;
    QStringList out;
    std::function<void()> onPump;
    auto host = std::make_shared<MemberObject>(QStringLiteral("Host"));
    host->addMethod(QStringLiteral("Echo"), [&](Args &a) {
        out << a.at(0).toText();
        return Value();
    });
    host->addMethod(QStringLiteral("Pump"), [&](Args &) {
        if (onPump) onPump();
        return Value();
    });
    const auto setUp = [&](const QString &code) {
        sc.reset();
        sc.setTimeout(-1);
        sc.addObject(QStringLiteral("Host"), host, true);
        return sc.addCode(code);
    };
    int nested = 0;
    onPump = [&] {
        if (nested++ > 0) return;
        ASSERT_TRUE(setUp(QStringLiteral("Dim g : g = \"second\"\nSub Main : Echo \"main2 \" & g : End Sub\n"
                                         "Sub Other(x) : Echo \"other \" & x : Pump : End Sub")));
        ASSERT_TRUE(sc.run(QStringLiteral("Main")).has_value());
        ASSERT_TRUE(sc.run(QStringLiteral("Other"), {Value(QStringLiteral("arg"))}).has_value());
    };
    ASSERT_TRUE(setUp(
        QStringLiteral("Dim g : g = \"first\"\n"
                       "Function Helper : Helper = \"helper \" & g : End Function\n"
                       "Sub Main\n  Dim re : Set re = New RegExp : re.Pattern = \"x\"\n  Pump\n"
                       "  Echo Helper() & \" \" & re.Test(\"axb\")\n  g = \"changed\"\n  Echo g\nEnd Sub")));
    ASSERT_TRUE(sc.run(QStringLiteral("Main")).has_value()) << sc.error().description.toStdString();
    EXPECT_EQ(out, (QStringList{QStringLiteral("main2 second"), QStringLiteral("other arg"),
                                QStringLiteral("helper first True"), QStringLiteral("changed")}));
    // The code added last is the code that runs now.
    EXPECT_EQ(sc.eval(QStringLiteral("g"))->toText(), QStringLiteral("second"));
    EXPECT_FALSE(sc.run(QStringLiteral("Helper")).has_value());
}

TEST(ScriptHostObjects, MessageBoxGoesThroughTheHostHandler) {
    Harness h;
    QStringList shown;
    h.sc.setMessageBoxHandler([&](const QString &prompt, int buttons, const QString &title) {
        shown << QStringLiteral("%1|%2|%3").arg(prompt).arg(buttons).arg(title);
        return 6; // vbYes
    });
    ASSERT_TRUE(h.runMain(QStringLiteral(
        "Sub Main\n  If MsgBox(\"Go on?\", vbYesNo + vbQuestion, \"Update\") = vbYes Then Host.Echo \"yes\"\n"
        "  MsgBox \"plain\"\nEnd Sub")));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Go on?|36|Update"), QStringLiteral("plain|0|VBScript")}));
    EXPECT_EQ(h.out, QStringList{QStringLiteral("yes")});
}
