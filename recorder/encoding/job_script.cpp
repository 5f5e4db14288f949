#include "recorder/encoding/job_script.h"

#include "platform/process/command_template.h"
#include "recorder/encoding/job_input.h"

namespace encoding {
namespace {

// Each template command runs whatever happened before; a failing one marks the job failed.
QString TrackedCommands(const QStringList &commands) {
    QString out;
    for (const QString &c : commands)
        out += QStringLiteral("{ ") + c + QStringLiteral("\n} || sonvale_rc=$?\n");
    return out;
}

} // namespace

QStringList SongValues::Parameters() const {
    return {tempBase,  destBase, artist,  title,  quality, station,
            encodeLog, album,    counter, folder, output,  length};
}

QString SongScript(const EncoderTemplates &t, int format, const QString &quality, bool normalize,
                   bool outputKnown, bool delTemp) {
    proc::TemplateFills encodeFills;
    for (int p : {TempBase, DestBase, Artist, Title, Station, EncodeLog, Album}) encodeFills[p] = {p, {}};
    encodeFills[Quality] = {0, quality};
    const proc::TemplateFills normalizeFills{
        {1, {TempBase, {}}}, {2, {EncodeLog, {}}}, {3, {Counter, {}}}, {4, {Folder, {}}}};
    const QStringList normalizeCommands =
        normalize ? proc::ScriptCommands(t.NormalizeCommand, normalizeFills) : QStringList();
    const QString encodeTemplate =
        format >= 0 && format < kEncoderCount ? t.EncodeCommands[format] : QString();

    QString script = QStringLiteral("sonvale_rc=0\n") + TrackedCommands(normalizeCommands) +
                     TrackedCommands(proc::ScriptCommands(encodeTemplate, encodeFills));
    script += QStringLiteral("[ \"$sonvale_rc\" -eq 0 ] || exit \"$sonvale_rc\"\n");
    if (outputKnown)
        script += QStringLiteral("sonvale_out=%1\n[ -s \"$sonvale_out\" ] || exit %2\n")
                      .arg(proc::ParameterRef(Output))
                      .arg(kNoOutputExit);
    else
        script += QStringLiteral("sonvale_out=\nfor f in %1.*; do [ -s \"$f\" ] && sonvale_out=$f; done\n"
                                 "[ -n \"$sonvale_out\" ] || exit %2\n")
                      .arg(proc::ParameterRef(DestBase))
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
    if (delTemp) script += QStringLiteral("rm -f -- %1.wav %1.jpg\n").arg(proc::ParameterRef(TempBase));
    return script + QStringLiteral("exit 0\n");
}

} // namespace encoding
