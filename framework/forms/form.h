#pragma once
// A form: a window named as the program names it, whose controls are found by name (and
// control-array index), with the classic life cycle Load -> (QueryUnload, Unload) and a
// table of public procedures that help pages may call by name.
#include "framework/forms/public_procedures.h"

#include <QWidget>

class QEventLoop;

namespace fw::forms {

// Why a form is being unloaded, with the classic values.
enum UnloadMode : int { vbFormControlMenu = 0, vbFormCode = 1, vbAppWindows = 2, vbAppTaskManager = 3 };

class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(const QString &name, QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~Form() override;

    // Runs the Load handler once; the form is then in the registry of loaded forms.
    void Load();
    bool IsLoaded() const { return loaded_; }
    // Loads the form when needed and shows it.
    void Show();
    // Shows the form modally: returns when it has been unloaded (events run meanwhile).
    void ShowModal(QWidget *owner = nullptr);
    // The close request (QueryUnload) and, unless cancelled, the Unload handler; the form is
    // then hidden, leaves the registry and is deleted later. True when it was unloaded.
    bool Unload(int mode = vbFormCode);
    bool IsUnloading() const { return unloading_; }

    // The control named name (objectName), with index >= 0 the member of that control array
    // (dynamic property "index"); nullptr when there is none.
    QObject *Control(const QString &name, int index = -1) const;

    const PublicProcedures &Procedures() const { return procedures_; }
    // Calls a public procedure by name (see PublicProcedures::Call).
    void CallByName(const QString &name, QVariantList &args) const { procedures_.Call(name, args); }

protected:
    virtual void Form_Load() {}
    virtual void Form_QueryUnload(bool &cancel, int unloadMode) {
        Q_UNUSED(cancel)
        Q_UNUSED(unloadMode)
    }
    virtual void Form_Unload(bool &cancel) { Q_UNUSED(cancel) }
    // After a completed unload: the default deletes the form later.
    virtual void Form_Released() { deleteLater(); }

    void closeEvent(QCloseEvent *event) override;

    PublicProcedures procedures_;

private:
    bool loaded_ = false;
    bool unloading_ = false;
    bool released_ = false;
    QEventLoop *modalLoop_ = nullptr;
};

} // namespace fw::forms
