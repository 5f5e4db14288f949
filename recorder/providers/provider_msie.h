#pragma once
// The web-page provider: finds a station page (or window) that a definition of "MSIE.ini"
// describes and reads station, artist, title, album and cover from it. Every poll repeats
// the whole search.
#include "platform/desktop/window_tree.h"
#include "platform/script/regexp.h"
#include "platform/script/script_control.h"
#include "recorder/providers/definitions_cache.h"
#include "recorder/providers/page_definitions.h"
#include "recorder/providers/page_search.h"
#include "recorder/providers/provider.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <memory>

namespace providers {

// What the web-page provider searches and where its definitions are.
struct WebPageEnvironment {
    desktop::WindowTree &desktop;
    QString definitionsFile; // <program folder>/MSIE.ini
    // Shared by the copies of the environment, so the providers made from it read the file
    // only when it changed.
    std::shared_ptr<PageDefinitionsCache> definitions = std::make_shared<PageDefinitionsCache>();
};

class clsProviderMSIE : public clsProvider {
public:
    clsProviderMSIE(ProviderContext &ctx, WebPageEnvironment env);
    ~clsProviderMSIE() override;

    void GetStationData() override;
    void GetSongData() override;
    bool RestartRadio() override;

    // For tests: the state of the last detection.
    int matchedIndex() const { return MatchedIndex; }
    const QList<PageDefinition> &definitions() const { return Definitions; }

private:
    bool DetectPage();
    bool ReadStationFields();
    bool ReadSongFields();
    // One field by its rule; throws on the errors that end a read operation.
    QString ReadField(const FieldRule &rule, bool cover);
    int GetFrameBody(const QString &framePath, DocumentPtr &doc);
    QString GetElementText(const DocumentPtr &doc, int body, const FieldRule &rule);
    QString LookupElementText(const DocumentPtr &doc, int body, const QString &selector);
    QString GetImageSource(const DocumentPtr &doc, int body, const FieldRule &rule);
    // The element the selector names under body: an index, or the one element of that id
    // or name; -1 for none or several.
    int SelectElement(const DocumentPtr &doc, int body, const QString &selector);
    QString ApplyPattern(const QString &pattern, const QString &text);
    // A poll begins: its page rules share one time budget, counted from the first rule run
    // (finding the page is not the rules' time).
    void BeginPoll() { pollClock_.invalidate(); }
    // A script rule's value within the poll's budget; a rule that ran out of its limit is
    // not evaluated again until the page changes (it ends in the same error meanwhile).
    QString EvalRule(const FieldRule &rule);
    void ForgetSpentRulesIfThePageChanged(int found);
    const PageDefinition &Matched() const;

    WebPageEnvironment env_;
    QList<PageDefinition> Definitions;
    int MatchedIndex = 0;
    DocumentPtr MatchedDocument;
    desktop::WindowHandle MatchedWindow = 0;
    script::ScriptControl ScriptEngine;
    std::shared_ptr<script::RegExp> pattern_;
    QElapsedTimer pollClock_;
    QSet<const FieldRule *> spentRules_; // of Definitions, which this provider never changes
    QHash<const FieldRule *, QString> lastValues_;
    DocumentPtr spentOnDocument_; // the page they ran out on
    desktop::WindowHandle spentOnWindow_ = 0;
    int spentOnIndex_ = 0;
};

} // namespace providers
