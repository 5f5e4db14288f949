#include "framework/hardcore_tools.h"

#include "base/text.h"
#include "platform/shell/folders.h"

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
    return vb::Trim(s);
}

QString CleanFileName(const QString &text) {
    QString s = CleanPath(text);
    s.replace(u'/', u'_');
    s.replace(u'\\', u'_');
    return s;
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
