#include "web-host/file_io.h"

#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>

namespace webhost {

using script::Args;
using script::Value;

QString GenerateTempName() {
    const QString digits =
        QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(0x100000), 5, 16, QLatin1Char('0'));
    return QStringLiteral("rad") + digits.toUpper() + QStringLiteral(".tmp");
}

FileIO::FileIO(std::shared_ptr<const ConfinedFolders> folders)
    : script::MemberObject(QStringLiteral("FileIO")), folders_(std::move(folders)) {
    auto text = [](const Args &a, std::size_t i) {
        const Value &v = script::argOrEmpty(a, i);
        return v.isMissing() ? QString() : v.toText();
    };
    addMethod(QStringLiteral("CreateFile"), [this, text](Args &a) { return Value(CreateFile(text(a, 0))); });
    addMethod(QStringLiteral("WriteLine"),
              [this, text](Args &a) { return Value::fromBool(WriteLine(text(a, 0))); });
    addMethod(QStringLiteral("ReadLine"), [this](Args &) { return Value(ReadLine()); });
    addMethod(QStringLiteral("WriteStream"),
              [this, text](Args &a) { return Value::fromBool(WriteStream(text(a, 0))); });
    addMethod(QStringLiteral("ReadStream"), [this](Args &a) {
        int n = 0;
        try {
            n = script::argOrEmpty(a, 0).toLong();
        } catch (...) {
            return Value(QString());
        }
        return Value(ReadStream(n));
    });
    addMethod(QStringLiteral("ReadAll"), [this](Args &) { return Value(ReadAll()); });
    addMethod(QStringLiteral("DeleteFile"), [this](Args &) { return Value::fromBool(DeleteFile()); });
    addMethod(QStringLiteral("CloseFile"), [this](Args &) { return Value::fromBool(CloseFile()); });
    addMethod(QStringLiteral("OpenFile"), [this, text](Args &a) {
        int mode = 0;
        try {
            const Value &m = script::argOrEmpty(a, 1);
            if (!m.isEmpty() && !m.isMissing()) mode = m.toLong();
        } catch (...) {
            return Value::fromBool(false);
        }
        return Value::fromBool(OpenFile(text(a, 0), mode));
    });
    addProperty(
        QStringLiteral("FileName"), [this](Args &) { return Value(fileName_); },
        [this](const Args &, const Value &v) {
            try {
                fileName_ = v.toText();
            } catch (...) {
            }
        });
}

FileIO::~FileIO() {
    // A temporary file goes with its object, open or already closed.
    if (isTempFile_) DeleteFile();
    if (stream_) CloseFile();
    if (!tempFileToDelete_.isEmpty()) folders_->remove(tempFileToDelete_);
}

bool FileIO::openStream(int fd, QIODevice::OpenMode mode) {
    if (fd < 0) return false;
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    stream_.reset();
    file_ = std::move(file);
    stream_ = std::make_unique<QTextStream>(file_.get());
    stream_->setEncoding(QStringConverter::Utf8);
    return true;
}

bool FileIO::readable() const {
    return stream_ && file_->isReadable();
}
bool FileIO::writable() const {
    return stream_ && file_->isWritable();
}

QString FileIO::CreateFile(const QString &fileName) {
    if (!fileName.isEmpty()) fileName_ = fileName;
    if (fileName_.isEmpty() || fileName_.startsWith(u'.')) {
        const QString suffix = fileName_;
        if (suffix.contains(u'/') || suffix.contains(u'\\')) return {};
        fileName_ = folders_->tempFolder() + u'/' + GenerateTempName() + suffix;
        isTempFile_ = true;
    } else {
        isTempFile_ = false;
    }
    const auto full = folders_->fullName(fileName_);
    if (!full) return {};
    if (stream_) CloseFile();
    if (!openStream(folders_->open(*full, O_WRONLY | O_CREAT | O_TRUNC), QIODevice::WriteOnly)) return {};
    fileName_ = *full;
    if (isTempFile_) tempFileToDelete_ = *full;
    return fileName_;
}

bool FileIO::OpenFile(const QString &fileName, int ioMode) {
    if (!fileName.isEmpty()) fileName_ = fileName;
    if (fileName_.isEmpty()) return false;
    int flags = 0;
    QIODevice::OpenMode mode;
    switch (ioMode) {
    case 0:
    case 1:
        flags = O_RDONLY;
        mode = QIODevice::ReadOnly;
        break;
    case 2:
        flags = O_WRONLY | O_TRUNC;
        mode = QIODevice::WriteOnly;
        break;
    case 8:
        flags = O_WRONLY | O_APPEND;
        mode = QIODevice::WriteOnly | QIODevice::Append;
        break;
    default:
        return false;
    }
    const auto full = folders_->fullName(fileName_);
    if (!full) return false;
    if (stream_) CloseFile();
    isTempFile_ = false;
    if (!openStream(folders_->open(*full, flags), mode)) return false;
    fileName_ = *full;
    return true;
}

bool FileIO::WriteLine(const QString &textLine) {
    if (!writable()) return false;
    *stream_ << textLine << "\r\n";
    stream_->flush();
    return stream_->status() == QTextStream::Ok;
}

bool FileIO::WriteStream(const QString &text) {
    if (!writable()) return false;
    *stream_ << text;
    stream_->flush();
    return stream_->status() == QTextStream::Ok;
}

QString FileIO::ReadLine() {
    if (!readable() || stream_->atEnd()) return {};
    QString line = stream_->readLine();
    if (line.endsWith(u'\r')) line.chop(1);
    return line;
}

QString FileIO::ReadStream(int characters) {
    if (!readable() || characters <= 0 || stream_->atEnd()) return {};
    return stream_->read(characters);
}

QString FileIO::ReadAll() {
    if (!readable()) return {};
    return stream_->readAll();
}

bool FileIO::CloseFile() {
    if (!stream_) return false;
    stream_->flush();
    stream_.reset();
    file_->close();
    file_.reset();
    return true;
}

bool FileIO::DeleteFile() {
    if (!stream_) return false;
    CloseFile();
    const auto full = folders_->fullName(fileName_);
    if (!full || !folders_->remove(*full)) return false;
    if (*full == tempFileToDelete_) tempFileToDelete_.clear();
    return true;
}

} // namespace webhost
