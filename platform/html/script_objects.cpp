#include "platform/html/script_objects.h"
#include "platform/script/script_error.h"
#include <functional>

namespace html {

namespace {

using script::Args;
using script::ObjectPtr;
using script::Value;
using DocPtr = std::shared_ptr<const Document>;

constexpr int kPermissionDenied = 70;

QString Lower(const QString &s) {
    return s.toLower();
}

// Elements of one document, by number; item(index or id/name).
class ElementCollection : public script::HostObject {
public:
    ElementCollection(DocPtr doc, std::vector<int> elements)
        : doc_(std::move(doc)), elements_(std::move(elements)) {}
    QString className() const override { return QStringLiteral("DispHTMLElementCollection"); }
    bool hasMember(const QString &name) const override {
        const QString n = Lower(name);
        return n == u"length" || n == u"item" || n == u"tags";
    }
    QString defaultMember() const override { return QStringLiteral("item"); }
    Value getProperty(const QString &name, Args &args) override {
        const QString n = Lower(name);
        if (n == u"length") {
            script::expectArgs(args, 0, 0);
            return Value::fromLong(std::int32_t(elements_.size()));
        }
        if (n == u"item") {
            script::expectArgs(args, 0, 2);
            return item(script::argOrEmpty(args, 0));
        }
        if (n == u"tags") {
            script::expectArgs(args, 1, 1);
            std::vector<int> out;
            const QString tag = args[0].toText();
            for (int e : elements_)
                if (doc_->tagName(e).compare(tag, Qt::CaseInsensitive) == 0) out.push_back(e);
            return ObjectPtr(std::make_shared<ElementCollection>(doc_, std::move(out)));
        }
        return HostObject::getProperty(name, args);
    }
    bool enumerate(std::vector<Value> &items) override {
        for (int e : elements_) items.push_back(ElementObject(doc_, e));
        return true;
    }

private:
    Value item(const Value &key) {
        const Value k = key.resolved();
        if (k.isEmpty() || k.isMissing()) return ObjectPtr(shared_from_this());
        if (k.isNumber()) {
            const int i = k.toInteger();
            if (i < 0 || std::size_t(i) >= elements_.size()) return Value::null();
            return ElementObject(doc_, elements_[std::size_t(i)]);
        }
        const QString text = k.toText();
        std::vector<int> found;
        for (int e : elements_)
            if (doc_->id(e) == text || doc_->attribute(e, QStringLiteral("name")).value_or(QString()) == text)
                found.push_back(e);
        if (found.empty()) return Value::null();
        if (found.size() == 1) return ElementObject(doc_, found.front());
        return ObjectPtr(std::make_shared<ElementCollection>(doc_, std::move(found)));
    }

    DocPtr doc_;
    std::vector<int> elements_;
};

// coll, or coll.item(args) when the script indexes it at once ("all(3)", "frames(\"info\")").
Value Indexed(const ObjectPtr &coll, Args &args) {
    if (args.empty()) return coll;
    return coll->getProperty(QStringLiteral("item"), args);
}

std::vector<int> Under(const Document &doc, int e) {
    std::vector<int> out;
    for (int i = doc.subtreeBegin(e); i < doc.subtreeEnd(e); ++i) out.push_back(i);
    return out;
}

class ElementObj : public script::HostObject {
public:
    ElementObj(DocPtr doc, int e) : doc_(std::move(doc)), e_(e) {}
    QString className() const override {
        return QStringLiteral("HTML") + doc_->tagName(e_) + QStringLiteral("Element");
    }
    bool hasMember(const QString &name) const override {
        static const QStringList names = {u"title"_qs, u"innertext"_qs, u"innerhtml"_qs, u"src"_qs,
                                          u"href"_qs,  u"id"_qs,        u"tagname"_qs,   u"getattribute"_qs,
                                          u"all"_qs,   u"click"_qs,     u"classname"_qs, u"name"_qs};
        return names.contains(Lower(name));
    }
    Value getProperty(const QString &name, Args &args) override {
        const QString n = Lower(name);
        if (n == u"getattribute") {
            script::expectArgs(args, 1, 2);
            const std::optional<QString> v = doc_->attribute(e_, args[0].toText().toLower());
            return v ? Value(*v) : Value::null();
        }
        if (n == u"click") {
            script::expectArgs(args, 0, 0);
            if (!doc_->click(e_))
                script::throwError(script::err::HostFailure, QStringLiteral("click failed"));
            return {};
        }
        if (n == u"all") return Indexed(std::make_shared<ElementCollection>(doc_, Under(*doc_, e_)), args);
        script::expectArgs(args, 0, 0);
        if (n == u"title") return attr(QStringLiteral("title"));
        if (n == u"id") return attr(QStringLiteral("id"));
        if (n == u"name") return attr(QStringLiteral("name"));
        if (n == u"classname") return attr(QStringLiteral("class"));
        if (n == u"innertext") return Value(doc_->innerText(e_));
        if (n == u"innerhtml") return Value(doc_->innerHTML(e_));
        if (n == u"src") return Value(doc_->resolvedUrl(e_, QStringLiteral("src")));
        if (n == u"href") return Value(doc_->resolvedUrl(e_, QStringLiteral("href")));
        if (n == u"tagname") return Value(doc_->tagName(e_));
        return HostObject::getProperty(name, args);
    }

private:
    Value attr(const QString &a) const { return Value(doc_->attribute(e_, a).value_or(QString())); }
    DocPtr doc_;
    int e_;
};

class LocationObj : public script::HostObject {
public:
    explicit LocationObj(DocPtr doc) : doc_(std::move(doc)) {}
    QString className() const override { return QStringLiteral("HTMLLocation"); }
    QString defaultMember() const override { return QStringLiteral("href"); }
    bool hasMember(const QString &name) const override {
        const QString n = Lower(name);
        return n == u"href" || n == u"reload";
    }
    Value getProperty(const QString &name, Args &args) override {
        const QString n = Lower(name);
        if (n == u"href") {
            script::expectArgs(args, 0, 0);
            return Value(doc_->url());
        }
        if (n == u"reload") {
            script::expectArgs(args, 0, 1);
            if (!doc_->reload())
                script::throwError(script::err::HostFailure, QStringLiteral("reload failed"));
            return {};
        }
        return HostObject::getProperty(name, args);
    }

private:
    DocPtr doc_;
};

class FrameObj : public script::HostObject {
public:
    FrameObj(DocPtr owner, const Frame *frame) : owner_(std::move(owner)), frame_(frame) {}
    QString className() const override { return QStringLiteral("HTMLWindow2"); }
    bool hasMember(const QString &name) const override {
        const QString n = Lower(name);
        return n == u"document" || n == u"name" || n == u"location";
    }
    Value getProperty(const QString &name, Args &args) override {
        const QString n = Lower(name);
        script::expectArgs(args, 0, 0);
        if (n == u"name") return Value(frame_->name);
        if (n == u"document" || n == u"location") {
            if (!frame_->document) script::throwError(kPermissionDenied);
            if (n == u"location") return ObjectPtr(std::make_shared<LocationObj>(frame_->document));
            return DocumentObject(frame_->document);
        }
        return HostObject::getProperty(name, args);
    }

private:
    DocPtr owner_; // keeps frame_ alive
    const Frame *frame_;
};

class FrameCollection : public script::HostObject {
public:
    explicit FrameCollection(DocPtr doc) : doc_(std::move(doc)) {}
    QString className() const override { return QStringLiteral("HTMLWindow2"); }
    QString defaultMember() const override { return QStringLiteral("item"); }
    bool hasMember(const QString &name) const override {
        const QString n = Lower(name);
        return n == u"length" || n == u"item";
    }
    Value getProperty(const QString &name, Args &args) override {
        const QString n = Lower(name);
        if (n == u"length") {
            script::expectArgs(args, 0, 0);
            return Value::fromLong(std::int32_t(doc_->frames().size()));
        }
        if (n == u"item") {
            script::expectArgs(args, 1, 1);
            const Value k = args[0].resolved();
            const Frame *f = k.isNumber() ? doc_->frame(k.toInteger()) : doc_->frameByName(k.toText());
            if (!f) script::throwError(script::err::InvalidCall);
            return ObjectPtr(std::make_shared<FrameObj>(doc_, f));
        }
        return HostObject::getProperty(name, args);
    }
    bool enumerate(std::vector<Value> &items) override {
        for (const Frame &f : doc_->frames())
            items.push_back(ObjectPtr(std::make_shared<FrameObj>(doc_, &f)));
        return true;
    }

private:
    DocPtr doc_;
};

class DocumentObj : public script::HostObject {
public:
    explicit DocumentObj(DocPtr doc) : doc_(std::move(doc)) {}
    QString className() const override { return QStringLiteral("HTMLDocument"); }
    bool hasMember(const QString &name) const override {
        static const QStringList names = {
            u"title"_qs, u"url"_qs,    u"location"_qs,       u"body"_qs,
            u"all"_qs,   u"frames"_qs, u"getelementbyid"_qs, u"getelementsbytagname"_qs};
        return names.contains(Lower(name));
    }
    Value getProperty(const QString &name, Args &args) override {
        const QString n = Lower(name);
        if (n == u"getelementbyid") {
            script::expectArgs(args, 1, 1);
            const QString id = args[0].toText();
            if (id.isEmpty()) {
                for (int e = 0; e < doc_->elementCount(); ++e)
                    if (doc_->id(e).isEmpty()) return ElementObject(doc_, e);
                return Value::nothing();
            }
            // The first in document order among those of that id or name that has the id.
            for (int e : doc_->findByIdOrName(id))
                if (doc_->id(e) == id) return ElementObject(doc_, e);
            return Value::nothing();
        }
        if (n == u"getelementsbytagname") {
            script::expectArgs(args, 1, 1);
            return ObjectPtr(
                std::make_shared<ElementCollection>(doc_, doc_->findByTagName(args[0].toText())));
        }
        if (n == u"frames") return Indexed(std::make_shared<FrameCollection>(doc_), args);
        if (n == u"all") {
            std::vector<int> all(std::size_t(doc_->elementCount()));
            for (int i = 0; i < doc_->elementCount(); ++i) all[std::size_t(i)] = i;
            return Indexed(std::make_shared<ElementCollection>(doc_, std::move(all)), args);
        }
        script::expectArgs(args, 0, 0);
        if (n == u"title") return Value(doc_->title());
        if (n == u"url") return Value(doc_->url());
        if (n == u"location") return ObjectPtr(std::make_shared<LocationObj>(doc_));
        if (n == u"body") return doc_->body() < 0 ? Value::nothing() : ElementObject(doc_, doc_->body());
        return HostObject::getProperty(name, args);
    }

private:
    DocPtr doc_;
};

} // namespace

script::ObjectPtr DocumentObject(std::shared_ptr<const Document> doc) {
    return std::make_shared<DocumentObj>(std::move(doc));
}

script::ObjectPtr ElementObject(std::shared_ptr<const Document> doc, int element) {
    return std::make_shared<ElementObj>(std::move(doc), element);
}

} // namespace html
