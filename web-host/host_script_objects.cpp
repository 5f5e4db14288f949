#include "web-host/host_script_objects.h"

#include "framework/forms/window_frame.h"
#include "platform/script/script_error.h"
#include "platform/shell/folders.h"
#include "web-host/file_io.h"
#include "web-host/host_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QWebEngineView>

#include <algorithm>

namespace webhost {
namespace {

using script::Args;
using script::MemberObject;
using script::ObjectPtr;
using script::Value;

QString TextArg(const Args &a, std::size_t i) {
    const Value &v = script::argOrEmpty(a, i);
    return v.isMissing() ? QString() : v.toText();
}
bool Given(const Args &a, std::size_t i) {
    return i < a.size() && !a[i].isMissing();
}

void AddZOrder(MemberObject &o, QPointer<QWidget> w) {
    o.addMethod(QStringLiteral("ZOrder"), [w](Args &a) {
        if (w)
            (script::argOrEmpty(a, 0).isEmpty() || a[0].isMissing() || a[0].toLong() == 0) ? w->raise()
                                                                                           : w->lower();
        return Value();
    });
}

// Left, Top, Width, Height (pixels) and Visible of any control.
void AddPlacement(MemberObject &o, QPointer<QWidget> w) {
    auto prop = [&o, w](const char *name, std::function<int(QWidget *)> get,
                        std::function<void(QWidget *, int)> set) {
        o.addProperty(
            QString::fromLatin1(name), [w, get](Args &) { return w ? Value::fromLong(get(w)) : Value(); },
            [w, set](const Args &, const Value &v) {
                if (w) set(w, v.toLong());
            });
    };
    prop(
        "Left", [](QWidget *x) { return x->x(); }, [](QWidget *x, int v) { x->move(v, x->y()); });
    prop(
        "Top", [](QWidget *x) { return x->y(); }, [](QWidget *x, int v) { x->move(x->x(), v); });
    prop(
        "Width", [](QWidget *x) { return x->width(); }, [](QWidget *x, int v) { x->resize(v, x->height()); });
    prop(
        "Height", [](QWidget *x) { return x->height(); },
        [](QWidget *x, int v) { x->resize(x->width(), v); });
    o.addProperty(
        QStringLiteral("Visible"), [w](Args &) { return Value::fromBool(w && w->isVisible()); },
        [w](const Args &, const Value &v) {
            if (w) w->setVisible(v.toBool());
        });
    AddZOrder(o, w);
}

// Left, Top, Width and Height of a form: its outer window in twips.
void AddFormPlacement(MemberObject &o, QPointer<QWidget> w) {
    constexpr int tpp = 15;
    auto prop = [&o, w](const char *name, std::function<int(const QRect &)> get,
                        std::function<void(QWidget *, const QRect &, int)> set) {
        o.addProperty(
            QString::fromLatin1(name),
            [w, get](Args &) { return w ? Value::fromLong(get(fw::forms::FrameGeometry(w)) * tpp) : Value(); },
            [w, set](const Args &, const Value &v) {
                if (w) set(w, fw::forms::FrameGeometry(w), int(v.toLong() / tpp));
            });
    };
    auto outerSize = [](QWidget *x, int width, int height) {
        const QMargins m = fw::forms::FrameMargins(x);
        x->resize(std::max(0, width - m.left() - m.right()), std::max(0, height - m.top() - m.bottom()));
    };
    prop(
        "Left", [](const QRect &g) { return g.left(); },
        [](QWidget *x, const QRect &g, int v) { fw::forms::MoveFrameTo(x, QPoint(v, g.top())); });
    prop(
        "Top", [](const QRect &g) { return g.top(); },
        [](QWidget *x, const QRect &g, int v) { fw::forms::MoveFrameTo(x, QPoint(g.left(), v)); });
    prop(
        "Width", [](const QRect &g) { return g.width(); },
        [outerSize](QWidget *x, const QRect &g, int v) { outerSize(x, v, g.height()); });
    prop(
        "Height", [](const QRect &g) { return g.height(); },
        [outerSize](QWidget *x, const QRect &g, int v) { outerSize(x, g.width(), v); });
    o.addProperty(
        QStringLiteral("Visible"), [w](Args &) { return Value::fromBool(w && w->isVisible()); },
        [w](const Args &, const Value &v) {
            if (w) w->setVisible(v.toBool());
        });
    AddZOrder(o, w);
}

ObjectPtr BrowserObject(frmMain &w, int index) {
    auto o = std::make_shared<MemberObject>(QStringLiteral("WebBrowser"));
    QWebEngineView *view = w.objBrowser[std::size_t(index)];
    QPointer<QWebEngineView> v(view);
    QPointer<frmMain> win(&w);
    AddPlacement(*o, QPointer<QWidget>(view));
    const auto navigate = [win, index](Args &a) {
        if (win) win->navigateBrowser(index, TextArg(a, 0));
        return Value();
    };
    o->addMethod(QStringLiteral("Navigate"), navigate);
    o->addMethod(QStringLiteral("Navigate2"), navigate);
    o->addMethod(QStringLiteral("Refresh"), [v](Args &) {
        if (v) v->reload();
        return Value();
    });
    o->addMethod(QStringLiteral("Stop"), [v](Args &) {
        if (v) v->stop();
        return Value();
    });
    o->addMethod(QStringLiteral("GoBack"), [v](Args &) {
        if (v) v->back();
        return Value();
    });
    o->addMethod(QStringLiteral("GoForward"), [v](Args &) {
        if (v) v->forward();
        return Value();
    });
    o->addProperty(QStringLiteral("LocationURL"),
                   [v](Args &) { return Value(v ? v->url().toString(QUrl::FullyEncoded) : QString()); });
    o->addProperty(QStringLiteral("LocationName"), [v](Args &) { return Value(v ? v->title() : QString()); });
    o->addProperty(QStringLiteral("Busy"),
                   [v](Args &) { return Value::fromBool(v && v->property("busy").toBool()); });
    return o;
}

ObjectPtr TimerObject(fw::forms::VbTimer *timer) {
    auto o = std::make_shared<MemberObject>(QStringLiteral("Timer"));
    QPointer<fw::forms::VbTimer> t(timer);
    o->addProperty(
        QStringLiteral("Enabled"), [t](Args &) { return Value::fromBool(t && t->Enabled()); },
        [t](const Args &, const Value &v) {
            if (t) t->SetEnabled(v.toBool());
        });
    o->addProperty(
        QStringLiteral("Interval"), [t](Args &) { return Value::fromLong(t ? t->interval() : 0); },
        [t](const Args &, const Value &v) {
            if (t) t->setInterval(v.toLong());
        });
    return o;
}

ObjectPtr WidgetObject(QWidget *w) {
    auto o = std::make_shared<MemberObject>(QStringLiteral("Control"));
    AddPlacement(*o, QPointer<QWidget>(w));
    if (auto *label = qobject_cast<QLabel *>(w)) {
        QPointer<QLabel> l(label);
        o->addProperty(
            QStringLiteral("Caption"), [l](Args &) { return Value(l ? l->text() : QString()); },
            [l](const Args &, const Value &v) {
                if (l) l->setText(v.toText());
            });
        o->setDefaultMember(QStringLiteral("Caption"));
    }
    if (auto *check = qobject_cast<QCheckBox *>(w)) {
        QPointer<QCheckBox> c(check);
        o->addProperty(
            QStringLiteral("Value"), [c](Args &) { return Value::fromInt(c && c->isChecked() ? 1 : 0); },
            [c](const Args &, const Value &v) {
                if (c) fw::forms::SetCheckValue(c, v.toLong());
            });
        o->setDefaultMember(QStringLiteral("Value"));
    }
    return o;
}

// A control array: arr(i) gives member i.
template <std::size_t N> MemberObject::Getter ArrayGetter(std::array<ObjectPtr, N> items) {
    return [items](Args &a) -> Value {
        script::expectArgs(a, 1, 1);
        const int i = a[0].toLong();
        if (i < 0 || i >= int(N) || !items[std::size_t(i)]) throw script::ScriptError(9); // out of range
        return Value(items[std::size_t(i)]);
    };
}

} // namespace

ObjectPtr MakeWindowObject(frmMain &w) {
    auto o = std::make_shared<MemberObject>(QStringLiteral("frmMain"));
    QPointer<frmMain> win(&w);
    auto textVar = [&](const char *name, QString frmMain::*field) {
        o->addProperty(
            QString::fromLatin1(name),
            [win, field](Args &) { return Value(win ? (*win).*field : QString()); },
            [win, field](const Args &, const Value &v) {
                if (win) (*win).*field = v.toText();
            });
    };
    textVar("Home", &frmMain::Home);
    o->addProperty(
        QStringLiteral("ProxyScriptActive"),
        [win](Args &) { return Value::fromBool(win && win->ProxyScriptActive); },
        [win](const Args &, const Value &v) {
            if (win) win->ProxyScriptActive = v.toBool();
        });
    textVar("ConnectionName", &frmMain::ConnectionName);
    if (!w.kind().player) {
        o->addProperty(
            QStringLiteral("Var"), [win](Args &) { return win ? win->Var : Value(); },
            [win](const Args &, const Value &v) {
                if (win) win->Var = v;
            });
    }
    textVar("mtFormSizeAndPosition", &frmMain::mtFormSizeAndPosition);
    o->addProperty(
        QStringLiteral("mlFormState"), [win](Args &) { return Value::fromLong(win ? win->mlFormState : 0); },
        [win](const Args &, const Value &v) {
            if (win) win->mlFormState = v.toLong();
        });

    o->addMethod(QStringLiteral("Form_KeyDown"), [win](Args &a) {
        script::expectArgs(a, 2, 2);
        int key = a[0].toLong();
        if (win) win->Form_KeyDown(key, a[1].toLong());
        a[0] = Value::fromInt(key);
        return Value();
    });
    o->addMethod(QStringLiteral("Size"), [win](Args &a) {
        script::expectArgs(a, 2, 2);
        if (win) win->Size(a[0].toDouble(), a[1].toDouble());
        return Value();
    });
    o->addMethod(QStringLiteral("Quit"), [win](Args &) {
        if (win) win->Quit();
        return Value();
    });
    o->addMethod(QStringLiteral("DoIt"), [win](Args &) {
        if (win) win->DoIt();
        return Value();
    });
    o->addMethod(QStringLiteral("Delay"), [win](Args &a) {
        script::expectArgs(a, 1, 1);
        const double sec = a[0].toDouble();
        if (win) win->Delay(sec);
        return Value();
    });
    o->addMethod(QStringLiteral("Wait"), [win](Args &a) {
        script::expectArgs(a, 1, 1);
        const double ms = a[0].toDouble();
        if (win) win->Wait(ms);
        return Value();
    });
    o->addMethod(QStringLiteral("FileIO"),
                 [win](Args &) { return win ? Value(ObjectPtr(win->NewFileIO())) : Value::nothing(); });
    if (w.kind().player) {
        o->addMethod(QStringLiteral("SetProxy"), [win](Args &a) {
            script::expectArgs(a, 0, 2);
            const QString proxy = Given(a, 0)
                                      ? TextArg(a, 0)
                                      : QStringLiteral("http=") + MakerProxyHost() + QStringLiteral(":9080");
            const QString bypass =
                Given(a, 1) ? TextArg(a, 1)
                            : QStringLiteral("<local> a* b* c* d* e* f* g* h* i* j* k* l* m* n* o* q* t* u* "
                                             "v* x* y* z*");
            if (win) win->SetProxy(proxy, bypass);
            return Value();
        });
        o->addMethod(QStringLiteral("SetProxyScript"), [win](Args &a) {
            script::expectArgs(a, 0, 1);
            return Value::fromBool(win && win->SetProxyScript(TextArg(a, 0)));
        });
        o->addMethod(QStringLiteral("ResetProxyScript"), [win](Args &) {
            if (win) win->ResetProxyScript();
            return Value();
        });
        o->addMethod(QStringLiteral("Pellisto_Proc"), [win](Args &a) {
            script::expectArgs(a, 1, 1);
            if (win) win->Pellisto_Proc(a[0].toLong());
            return Value();
        });
    } else {
        o->addMethod(QStringLiteral("ShowSystemMenu"), [win](Args &) {
            if (win) win->ShowSystemMenu();
            return Value();
        });
    }

    // The window itself: its place and size are those of the whole window, frame included, in
    // twips, as every form's are.
    AddFormPlacement(*o, QPointer<QWidget>(&w));
    o->addProperty(
        QStringLiteral("Caption"), [win](Args &) { return Value(win ? win->windowTitle() : QString()); },
        [win](const Args &, const Value &v) {
            if (win) win->setWindowTitle(v.toText());
        });
    o->addProperty(
        QStringLiteral("WindowState"),
        [win](Args &) {
            if (!win) return Value::fromInt(0);
            return Value::fromInt(win->isMinimized() ? 1 : win->isMaximized() ? 2 : 0);
        },
        [win](const Args &, const Value &v) {
            if (!win) return;
            const int s = v.toLong();
            if (s == 1)
                win->showMinimized();
            else if (s == 2)
                win->showMaximized();
            else
                win->showNormal();
        });

    // Its controls.
    std::array<ObjectPtr, kBrowserCount> browsers;
    for (int i = 0; i < kBrowserCount; ++i) browsers[std::size_t(i)] = BrowserObject(w, i);
    o->addProperty(QStringLiteral("objBrowser"), ArrayGetter(browsers));
    std::array<ObjectPtr, 2> labels1{WidgetObject(w.Label1[0]), WidgetObject(w.Label1[1])};
    o->addProperty(QStringLiteral("Label1"), ArrayGetter(labels1));
    if (w.kind().player) {
        const ObjectPtr script = TimerObject(w.tmrScript), error = TimerObject(w.tmrError);
        o->addProperty(QStringLiteral("tmrScript"), [script](Args &) { return Value(script); });
        o->addProperty(QStringLiteral("tmrError"), [error](Args &) { return Value(error); });
        std::array<ObjectPtr, 3> labels{WidgetObject(w.lblSettings[0]), WidgetObject(w.lblSettings[1]),
                                        WidgetObject(w.lblSettings[2])};
        o->addProperty(QStringLiteral("lblSettings"), ArrayGetter(labels));
        for (auto [name, widget] : {std::pair<const char *, QWidget *>{"picCommand", w.picCommand},
                                    {"picSettings", w.picSettings},
                                    {"chkUseProxy", w.chkUseProxy},
                                    {"picLogo", w.picLogo}}) {
            const ObjectPtr c = WidgetObject(widget);
            o->addProperty(QString::fromLatin1(name), [c](Args &) { return Value(c); });
        }
    }
    return o;
}

ObjectPtr MakeAppObject(const HostKind &kind) {
    auto o = std::make_shared<MemberObject>(QStringLiteral("App"));
    const shell::VersionInfo &v = shell::GetVersionInfo();
    const QString folder = shell::ProgramFolder(), exe = shell::ProgramName();
    const QString title = kind.caption, product = v.productName, company = v.companyName;
    const int major = v.major, minor = v.minor, revision = v.revision;
    o->addProperty(QStringLiteral("Path"), [folder](Args &) { return Value(folder); });
    o->addProperty(QStringLiteral("Title"), [title](Args &) { return Value(title); });
    o->addProperty(QStringLiteral("EXEName"), [exe](Args &) { return Value(exe); });
    o->addProperty(QStringLiteral("ProductName"), [product](Args &) { return Value(product); });
    o->addProperty(QStringLiteral("CompanyName"), [company](Args &) { return Value(company); });
    o->addProperty(QStringLiteral("Major"), [major](Args &) { return Value::fromInt(major); });
    o->addProperty(QStringLiteral("Minor"), [minor](Args &) { return Value::fromInt(minor); });
    o->addProperty(QStringLiteral("Revision"), [revision](Args &) { return Value::fromInt(revision); });
    return o;
}

} // namespace webhost
