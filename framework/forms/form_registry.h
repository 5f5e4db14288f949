#pragma once
// The loaded forms of the program in load order, found by their exact name, and the
// default instances: a form whose maker is known is created and loaded on first use.
// A form without a maker is simply not there (callers skip it).
#include <QList>
#include <QString>

#include <functional>

namespace fw::forms {

class Form;

class FormRegistry {
public:
    using Maker = std::function<Form *()>;

    static FormRegistry &Instance();

    void SetMaker(const QString &name, Maker maker);
    void RemoveMaker(const QString &name);
    bool HasMaker(const QString &name) const;

    // The loaded form named name (exact, case-sensitive); nullptr when none is loaded.
    Form *Find(const QString &name) const;
    // The loaded form, else a new one from its maker, loaded; nullptr without a maker.
    Form *DefaultInstance(const QString &name);
    QList<Form *> LoadedForms() const { return loaded_; }

    // Called by Form.
    void Loaded(Form *f);
    void Unloaded(Form *f);

private:
    QList<Form *> loaded_;
    QList<QPair<QString, Maker>> makers_;
};

// Calls a public procedure of the loaded (or default) form named formName; does nothing when
// that form is not there. Errors of the call reach the caller.
void CallFormProcedure(const QString &formName, const QString &procedure, QVariantList args = {},
                       bool loadDefault = true);

} // namespace fw::forms
