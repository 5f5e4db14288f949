#include "framework/hardcore_tools.h"

#include "base/text.h"
#include "platform/shell/folders.h"

#include <QTextBoundaryFinder>

namespace fw {

QString GetSpecialFolder(quintptr owner, int folderId, bool create, bool verify) {
    Q_UNUSED(owner);
    int id = folderId;
    if (create) id |= shell::CSIDL_FLAG_CREATE;
    if (!verify) id |= shell::CSIDL_FLAG_DONT_VERIFY;
    return StripNull(shell::SpecialFolderPath(id));
}

QString CleanPath(const QString &text) {
    QString s = text;
    for (QChar c : {u':', u'*', u'?', u'"', u'<', u'>', u'|'}) s.replace(c, u'_');
    // Control characters (a tab, ESC, C1 codes) have no place in a name a user reads or types.
    for (QChar &c : s)
        if (c.category() == QChar::Other_Control) c = u'_';
    return vb::Trim(s);
}

QString CleanFileName(const QString &text) {
    QString s = CleanPath(text);
    s.replace(u'/', u'_');
    s.replace(u'\\', u'_');
    return FitNameBytes(WithoutLeadingDots(s), kNameMaxBytes - kSongNameRoom);
}

QString WithoutLeadingDots(QString name) {
    for (qsizetype i = 0; i < name.size() && name[i] == u'.'; ++i) name[i] = u'_';
    return name;
}

QString FitNameBytes(const QString &name, int maxBytes) {
    if (name.toUtf8().size() <= maxBytes) return name;
    // Cut between two characters as the reader sees them, never inside one (a letter and its
    // accents, a pair of UTF-16 units).
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, name);
    qsizetype cut = 0, bytes = 0;
    for (qsizetype at = boundaries.toNextBoundary(); at > 0; at = boundaries.toNextBoundary()) {
        bytes += name.mid(cut, at - cut).toUtf8().size();
        if (bytes > maxBytes) break;
        cut = at;
    }
    while (cut > 0 && name[cut - 1] == u' ') --cut;
    return name.left(cut);
}

QString GetPathPart(const QString &path, int part) {
    // Positions are 1-based, 0 when absent, as the rules below count them.
    const qsizetype b = path.lastIndexOf(u'/') + 1;
    const qsizetype n = path.size();
    const qsizetype d = path.lastIndexOf(u'.') + 1;
    if (b == 0) return QString();
    switch (part) {
    case NameWithoutExtension:
        if (b < n && b < d) return path.mid(b, d - b - 1);
        return path.mid(b);
    case Extension:
        return b < d ? path.mid(d) : QString();
    case NameWithExtension:
        return b < n ? path.mid(b) : QString();
    case FolderWithoutRoot:
        // The root "/" plays the drive's part.
        return path.startsWith(u'/') ? GetPathPart(path, ParentFolder).mid(1) : QString();
    case LastFolderName: {
        const QString folder = GetPathPart(path, FolderWithoutRoot);
        const qsizetype last = folder.lastIndexOf(u'/');
        return last < 0 ? folder : folder.mid(last + 1);
    }
    case ParentFolder:
        return b < n ? path.left(b - 1) : path.left(n - 1);
    case RootFolder:
        return path.startsWith(u'/') ? QStringLiteral("/") : QString();
    default:
        return QString();
    }
}

} // namespace fw
