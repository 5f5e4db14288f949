#include "recorder/providers/provider_msie.h"
#include "base/convert.h"
#include "base/text.h"
#include "framework/log.h"
#include "platform/html/script_objects.h"
#include "platform/script/script_error.h"
#include "recorder/providers/convert_codes.h"
#include "recorder/providers/new_source_rule.h"
#include "recorder/providers/skip_errors.h"
#include <stdexcept>

namespace providers {

namespace {

// Ends the read operation it is raised in (a missing frame, a document rule on a window).
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Statements each script evaluation may run: page text never runs unbounded.
constexpr qint64 kScriptStepLimit = 200000;
// All page rules of one poll together, so a slow rule (or a slow machine) never holds the
// window thread long enough to delay the polls that find song changes.
constexpr qint64 kPollScriptBudgetMs = 150;
// A rule that runs out with at least this much of the budget left has run out by itself;
// with less, the rules before it used the time.
constexpr qint64 kRuleOwnShareMs = 100;

bool Numeric(const QString &text) {
    return vb::IsNumeric(text);
}

} // namespace

clsProviderMSIE::clsProviderMSIE(ProviderContext &ctx, WebPageEnvironment env)
    : clsProvider(ctx, SourceProvider{}), env_(std::move(env)) {
    ScriptEngine.setLanguage(QStringLiteral("VBScript"));
    ScriptEngine.setStepLimit(kScriptStepLimit);
    ScriptEngine.setTimeout(int(kPollScriptBudgetMs));
    BeginPoll();
    ctx_.media.MixerSection = engine::kMixerSectionPrefix;
    Definitions = env_.definitions->Definitions(env_.definitionsFile);
    DetectPage();
}

clsProviderMSIE::~clsProviderMSIE() {
    ctx_.media.LiveSongData.Clear();
}

const PageDefinition &clsProviderMSIE::Matched() const {
    if (MatchedIndex < 1 || MatchedIndex > Definitions.size()) throw ReadError("no definition matched");
    return Definitions[MatchedIndex - 1];
}

bool clsProviderMSIE::DetectPage() {
    engine::STATIONANDSONGDATA &live = ctx_.media.LiveSongData;
    int found = 0;
    try {
        MatchedDocument.reset();
        MatchedWindow = 0;
        live.ClearTexts();
        if (Definitions.isEmpty()) throw ReadError("no definitions");
        env_.desktop.refresh();
        for (int i = 0; i < Definitions.size() && !found; ++i) {
            const PageDefinition &d = Definitions.at(i);
            if (d.DocTitle.isEmpty()) continue;
            MatchedDocument = FindDocument(env_.desktop, d.WindowClass, d.WindowTitle, d.DocTitle, d.DocURL);
            if (MatchedDocument) found = i + 1;
        }
        for (int i = 0; i < Definitions.size() && !found; ++i) {
            const PageDefinition &d = Definitions.at(i);
            if (!d.DocTitle.isEmpty()) continue;
            MatchedWindow = FindWindowByPattern(env_.desktop, d.WindowClass, d.WindowTitle);
            if (MatchedWindow) found = i + 1;
        }
        if (!found) return false;
        ForgetSpentRulesIfThePageChanged(found);
        ScriptEngine.reset();
        if (MatchedDocument) {
            if (!ScriptEngine.addObject(QStringLiteral("Doc"), html::DocumentObject(MatchedDocument), true))
                throw ReadError("the document cannot be given to the script engine");
        }
    } catch (const std::exception &) {
        MatchedDocument.reset();
        MatchedWindow = 0;
        return false;
    }

    engine::MediaData &m = ctx_.media;
    MatchedIndex = found;
    QString old;
    SkipErrors([&] {
        old = m.SourceName;
        m.SourceName = Definitions.at(found - 1).Name;
        m.MixerSection = engine::MixerSectionOf(m.SourceName);
    });
    if (m.SourceName != old) {
        // Only a new source switches these on again: a stop after a write error or a quit
        // request stays in force across polls.
        ctx_.level.PauseDetectionMode = engine::PauseDetect;
        ctx_.flags.SwitchCaptureToFileOn();
        SkipErrors([&] { ApplyNewSourceRule(ctx_); });
    }
    SkipErrors([&] { ReadStationFields(); });
    return true;
}

int clsProviderMSIE::GetFrameBody(const QString &framePath, DocumentPtr &doc) {
    doc = MatchedDocument;
    if (!doc) throw ReadError("no document");
    for (const QString &part : framePath.split(u',')) {
        const html::Frame *frame =
            Numeric(part) ? doc->frame(vb::CInt(vb::CDbl(part))) : doc->frameByName(part);
        if (!frame || !frame->document) throw ReadError("no such frame");
        doc = frame->document;
    }
    if (doc->body() < 0) throw ReadError("no body");
    return doc->body();
}

int clsProviderMSIE::SelectElement(const DocumentPtr &doc, int body, const QString &selector) {
    if (Numeric(selector)) {
        const int index = vb::CInt(vb::CDbl(selector));
        const int e = doc->subtreeBegin(body) + index;
        return index >= 0 && e < doc->subtreeEnd(body) ? e : -1;
    }
    const std::vector<int> found = doc->findByIdOrName(selector, body);
    return found.size() == 1 ? found.front() : -1;
}

QString clsProviderMSIE::LookupElementText(const DocumentPtr &doc, int body, const QString &selector) {
    int e = -1;
    SkipErrors([&] { e = SelectElement(doc, body, selector); });
    if (e < 0) return {};
    QString s = vb::Trim(doc->attribute(e, QStringLiteral("title")).value_or(QString()));
    if (s.isEmpty()) s = vb::Trim(doc->innerText(e));
    return s;
}

QString clsProviderMSIE::GetElementText(const DocumentPtr &doc, int body, const FieldRule &rule) {
    if (rule.Source.isEmpty()) return {};
    QString s;
    SkipErrors([&] { s = vb::Trim(LookupElementText(doc, body, rule.Selector)); });
    return s;
}

QString clsProviderMSIE::GetImageSource(const DocumentPtr &doc, int body, const FieldRule &rule) {
    if (rule.Source.isEmpty()) return {};
    QString s;
    SkipErrors([&] {
        const int e = SelectElement(doc, body, rule.Selector);
        if (e >= 0) s = vb::Trim(doc->resolvedUrl(e, QStringLiteral("src")));
    });
    return s;
}

QString clsProviderMSIE::ApplyPattern(const QString &pattern, const QString &text) {
    if (!pattern_) pattern_ = std::make_shared<script::RegExp>();
    pattern_->setPattern(pattern);
    const std::vector<script::RegExp::Match> matches = pattern_->execute(text); // throws on a bad pattern
    if (matches.empty()) return {};
    for (const std::optional<QString> &group : matches.front().subMatches)
        if (group && !group->isEmpty()) return vb::Trim(*group);
    return {};
}

QString clsProviderMSIE::ReadField(const FieldRule &rule, bool cover) {
    if (rule.Source.isEmpty()) return {};
    const double kind = vb::Val(rule.Source);
    QString value;
    if (kind >= 0) {
        DocumentPtr doc;
        const int body = GetFrameBody(rule.Source, doc);
        value = cover ? GetImageSource(doc, body, rule) : GetElementText(doc, body, rule);
    } else if (kind == -1) {
        if (!MatchedDocument) throw ReadError("no document");
        value = MatchedDocument->title();
    } else if (kind == -2) {
        value = EvalRule(rule);
    } else if (kind == -3) {
        if (MatchedWindow) value = vb::Trim(ReadWindowText(env_.desktop.text(MatchedWindow)));
    } else if (kind == -4) {
        if (!MatchedDocument || MatchedDocument->body() < 0) throw ReadError("no document");
        const int body = MatchedDocument->body();
        value =
            cover ? GetImageSource(MatchedDocument, body, rule) : GetElementText(MatchedDocument, body, rule);
    } else {
        return {};
    }
    if (!rule.Pattern.isEmpty()) value = ApplyPattern(rule.Pattern, value);
    if (!cover) value = ConvertCodes(value);
    return value;
}

void clsProviderMSIE::ForgetSpentRulesIfThePageChanged(int found) {
    // Only spent rules need the page compared, markup and all.
    if (!spentRules_.isEmpty()) {
        const bool samePage = found == spentOnIndex_ && MatchedWindow == spentOnWindow_ &&
                              bool(MatchedDocument) == bool(spentOnDocument_) &&
                              (!MatchedDocument || MatchedDocument->sameMarkup(*spentOnDocument_));
        if (!samePage) spentRules_.clear();
    }
    spentOnIndex_ = found;
    spentOnWindow_ = MatchedWindow;
    spentOnDocument_ = MatchedDocument;
}

QString clsProviderMSIE::EvalRule(const FieldRule &rule) {
    // It would run out again: it ends as it did, at no cost.
    if (spentRules_.contains(&rule)) throw ReadError("script ran out of its limit");
    // A rule the poll has no time left for keeps the value it gave last: a title missing
    // for one poll would count as a new song.
    if (!pollClock_.isValid()) pollClock_.start();
    const qint64 left = kPollScriptBudgetMs - pollClock_.elapsed();
    if (left <= 0) return lastValues_.value(&rule);
    ScriptEngine.setTimeout(int(left));
    const std::optional<script::Value> v = ScriptEngine.eval(rule.Selector);
    if (v) {
        const QString text = v->toText();
        lastValues_.insert(&rule, text);
        return text;
    }
    if (ScriptEngine.error().number != script::err::Timeout) throw ReadError("script error");
    if (left < kRuleOwnShareMs) return lastValues_.value(&rule);
    spentRules_.insert(&rule);
    lastValues_.remove(&rule);
    fw::WriteLog({QStringLiteral("ERROR"),
                  QStringLiteral("page rule \"%1\" of \"%2\" stopped at its limit; it is not run again "
                                 "until the page changes")
                      .arg(rule.Selector.left(80), Matched().Name)});
    throw ReadError("script ran out of its limit");
}

bool clsProviderMSIE::ReadStationFields() {
    engine::STATIONANDSONGDATA &live = ctx_.media.LiveSongData;
    try {
        live.StationName.clear();
        live.StationDescr.clear();
        if (!MatchedDocument && !MatchedWindow) return DetectPage();
        const PageDefinition &d = Matched();
        live.StationName = ReadField(d.Station, false);
        live.StationDescr = ReadField(d.StationDesc, false);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool clsProviderMSIE::ReadSongFields() {
    engine::STATIONANDSONGDATA &live = ctx_.media.LiveSongData;
    try {
        live.Artist.clear();
        live.Song.clear();
        live.Album.clear();
        live.Cover.clear();
        if (!MatchedDocument && !MatchedWindow && !ReadStationFields()) return false;
        if (live.StationName.isEmpty() && !ReadStationFields()) return false;
        const PageDefinition &d = Matched();
        live.Artist = ReadField(d.Artist, false);
        live.Song = ReadField(d.Title, false);
        live.Album = ReadField(d.Album, false);
        live.Cover = ReadField(d.Cover, true);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void clsProviderMSIE::GetStationData() {
    BeginPoll();
    if (DetectPage())
        ReadSongFields();
    else
        ctx_.media.SourceName.clear();
}

void clsProviderMSIE::GetSongData() {
    BeginPoll();
    ReadSongFields();
}

bool clsProviderMSIE::RestartRadio() {
    ScriptEngine.setTimeout(int(kPollScriptBudgetMs));
    try {
        const PageDefinition &d = Matched();
        if (!d.Restart.Selector.isEmpty() && !ScriptEngine.eval(d.Restart.Selector)) {
            ScriptEngine.clearError();
            return false;
        }
        return true;
    } catch (const std::exception &) {
        ScriptEngine.clearError();
        return false;
    }
}

} // namespace providers
