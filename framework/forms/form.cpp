#include "framework/forms/form.h"

#include "framework/forms/form_registry.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>

namespace fw::forms {

Form::Form(const QString &name, QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setObjectName(name);
}

Form::~Form() {
    FormRegistry::Instance().Unloaded(this);
}

void Form::Load() {
    if (loaded_) return;
    loaded_ = true;
    FormRegistry::Instance().Loaded(this);
    Form_Load();
}

void Form::Show() {
    Load();
    if (!unloading_ && !released_) show();
}

void Form::ShowModal(QWidget *owner) {
    if (owner && !parentWidget()) setParent(owner, windowFlags() | Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    QPointer<Form> self(this);
    Load();
    if (!self || released_) return;
    QEventLoop loop;
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    modalLoop_ = &loop;
    show();
    if (owner) move(owner->geometry().center() - rect().center());
    loop.exec();
    if (self) self->modalLoop_ = nullptr;
}

bool Form::Unload(int mode) {
    if (released_ || unloading_) return released_;
    bool cancel = false;
    Form_QueryUnload(cancel, mode);
    if (cancel) return false;
    unloading_ = true;
    Form_Unload(cancel);
    unloading_ = false;
    if (cancel) return false;
    released_ = true;
    hide();
    if (modalLoop_) modalLoop_->quit();
    loaded_ = false;
    FormRegistry::Instance().Unloaded(this);
    Form_Released();
    return true;
}

void Form::closeEvent(QCloseEvent *event) {
    if (released_ || unloading_) {
        event->accept();
        return;
    }
    // The close request runs as an unload; the window itself is hidden by Unload.
    event->ignore();
    Unload(vbFormControlMenu);
}

QObject *Form::Control(const QString &name, int index) const {
    const QList<QObject *> all = findChildren<QObject *>(name);
    for (QObject *o : all) {
        const QVariant idx = o->property("index");
        if (index < 0 ? !idx.isValid() : (idx.isValid() && idx.toInt() == index)) return o;
    }
    return nullptr;
}

FormRegistry &FormRegistry::Instance() {
    static FormRegistry r;
    return r;
}

void FormRegistry::SetMaker(const QString &name, Maker maker) {
    RemoveMaker(name);
    makers_.append({name, std::move(maker)});
}

void FormRegistry::RemoveMaker(const QString &name) {
    for (qsizetype i = 0; i < makers_.size(); ++i)
        if (makers_[i].first == name) {
            makers_.removeAt(i);
            return;
        }
}

bool FormRegistry::HasMaker(const QString &name) const {
    for (const auto &m : makers_)
        if (m.first == name) return true;
    return false;
}

Form *FormRegistry::Find(const QString &name) const {
    for (Form *f : loaded_)
        if (f->objectName() == name) return f;
    return nullptr;
}

Form *FormRegistry::DefaultInstance(const QString &name) {
    if (Form *f = Find(name)) return f;
    for (const auto &m : makers_)
        if (m.first == name) {
            Form *f = m.second();
            if (f) f->Load();
            return f;
        }
    return nullptr;
}

void FormRegistry::Loaded(Form *f) {
    if (!loaded_.contains(f)) loaded_.append(f);
}

void FormRegistry::Unloaded(Form *f) {
    loaded_.removeAll(f);
}

void CallFormProcedure(const QString &formName, const QString &procedure, QVariantList args,
                       bool loadDefault) {
    FormRegistry &r = FormRegistry::Instance();
    Form *f = loadDefault ? r.DefaultInstance(formName) : r.Find(formName);
    if (!f) return;
    f->CallByName(procedure, args);
}

} // namespace fw::forms
