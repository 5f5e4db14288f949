#include "recorder/encoding/job_script.h"

#include "platform/process/command_template.h"
#include "recorder/encoding/job_input.h"

#include <QRegularExpression>

namespace encoding {
namespace {

// Each template command runs whatever happened before; a failing one marks the job failed.
QString TrackedCommands(const QStringList &commands) {
    QString out;
    for (const QString &c : commands)
        out += QStringLiteral("{ ") + c + QStringLiteral("\n} || sonvale_rc=$?\n");
    return out;
}

// The placeholder that "%1.wav" becomes: the WAV as its file is spelled ("Song.WAV" too).
constexpr int kWavPlaceholder = 9;

QString WithWavPlaceholder(const QString &templ) {
    static const QRegularExpression wav(QStringLiteral("%1\\.wav(?![A-Za-z0-9])"),
                                        QRegularExpression::CaseInsensitiveOption);
    return QString(templ).replace(wav, QStringLiteral("%%1").arg(kWavPlaceholder));
}

} // namespace

QStringList SongValues::Parameters() const {
    return {tempBase,
            destBase,
            artist,
            title,
            quality,
            station,
            encodeLog,
            album,
            counter,
            folder,
            output,
            length,
            wav.isEmpty() ? tempBase + QStringLiteral(".wav") : wav};
}

QString SongScript(const EncoderTemplates &t, int format, const QString &quality, bool normalize,
                   bool outputKnown, bool delTemp) {
    proc::TemplateFills encodeFills;
    for (int p : {TempBase, DestBase, Artist, Title, Station, EncodeLog, Album}) encodeFills[p] = {p, {}};
    encodeFills[Quality] = {0, quality};
    encodeFills[kWavPlaceholder] = {Wav, {}};
    const proc::TemplateFills normalizeFills{{1, {TempBase, {}}},
                                             {2, {EncodeLog, {}}},
                                             {3, {Counter, {}}},
                                             {4, {Folder, {}}},
                                             {kWavPlaceholder, {Wav, {}}}};
    const QStringList normalizeCommands =
        normalize ? proc::ScriptCommands(WithWavPlaceholder(t.NormalizeCommand), normalizeFills)
                  : QStringList();
    const QString encodeTemplate =
        format >= 0 && format < kEncoderCount ? WithWavPlaceholder(t.EncodeCommands[format]) : QString();

    // What the song's encoder writes goes again when the song fails, however the script ends;
    // a file that was there before is not the encoder's to remove.
    const QString dest = proc::ParameterRef(DestBase);
    QString script = QStringLiteral("sonvale_rc=0\nsonvale_done=0\nsonvale_dest=%1\n").arg(dest);
    if (outputKnown)
        script += QStringLiteral("sonvale_out=%1\n"
                                 "sonvale_new=1\n"
                                 "{ [ -e \"$sonvale_out\" ] || [ -L \"$sonvale_out\" ]; } && sonvale_new=0\n"
                                 "sonvale_remove() { rm -f -- \"$sonvale_out\"; }\n")
                      .arg(proc::ParameterRef(Output));
    else
        script += QStringLiteral(
            "sonvale_new=1\n"
            "for f in \"$sonvale_dest\".*; do { [ -e \"$f\" ] || [ -L \"$f\" ]; } && sonvale_new=0; done\n"
            "sonvale_remove() {\n"
            "    for f in \"$sonvale_dest\".*; do { [ -e \"$f\" ] || [ -L \"$f\" ]; } && rm -f -- \"$f\"; "
            "done\n"
            "}\n");
    script +=
        QStringLiteral("trap '[ \"$sonvale_done\" = 1 ] || [ \"$sonvale_new\" = 0 ] || sonvale_remove' EXIT\n"
                       "trap 'exit 129' HUP\ntrap 'exit 130' INT\ntrap 'exit 143' TERM\n");
    script += TrackedCommands(normalizeCommands) +
              TrackedCommands(proc::ScriptCommands(encodeTemplate, encodeFills));
    script += QStringLiteral("[ \"$sonvale_rc\" -eq 0 ] || exit \"$sonvale_rc\"\n");
    if (outputKnown)
        script += QStringLiteral("[ -s \"$sonvale_out\" ] || exit %1\n").arg(kNoOutputExit);
    else
        script += QStringLiteral(
                      "sonvale_out=\nfor f in \"$sonvale_dest\".*; do [ -s \"$f\" ] && sonvale_out=$f; done\n"
                      "[ -n \"$sonvale_out\" ] || exit %1\n")
                      .arg(kNoOutputExit);
    // An encoder that stopped early (or read a header that lied) leaves a short file: the WAV
    // stays unless the output holds its whole length, counted by its packets, not its header.
    script +=
        QStringLiteral("ffprobe -v error -select_streams a:0 -show_entries packet=pts_time,duration_time "
                       "-of csv=p=0 -i \"file:$sonvale_out\" 2>/dev/null | "
                       "awk -F, -v b=%1 '$1 != \"\" { e = $1 + $2; n++ } END { d = e - b; if (d < 0) d = -d; "
                       "exit !(n > 0 && b ~ /^[0-9.]+$/ && d <= %2) }' || exit %3\n")
            .arg(proc::ParameterRef(Length))
            .arg(kLengthTolerance)
            .arg(kShortOutputExit);
    script += QStringLiteral("sonvale_done=1\n");
    if (delTemp)
        script +=
            QStringLiteral("rm -f -- %1 %2.jpg\n").arg(proc::ParameterRef(Wav), proc::ParameterRef(TempBase));
    return script + QStringLiteral("exit 0\n");
}

} // namespace encoding
