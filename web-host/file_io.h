#pragma once
// FileIO: the text-file object page host code gets from the window. One current file at a
// time; names are confined to the program's data and temporary folders. No member raises an
// error: a failure gives False or an empty text.
#include "platform/script/host_object.h"
#include "web-host/confined_files.h"

#include <QFile>
#include <QTextStream>
#include <memory>

namespace webhost {

class FileIO : public script::MemberObject {
public:
    explicit FileIO(std::shared_ptr<const ConfinedFolders> folders);
    ~FileIO() override;

    QString CreateFile(const QString &fileName);
    bool WriteLine(const QString &textLine);
    QString ReadLine();
    bool WriteStream(const QString &text);
    QString ReadStream(int characters);
    QString ReadAll();
    bool DeleteFile();
    bool CloseFile();
    // ioMode 1 reading, 2 writing, 8 appending; 0 (left out) reads.
    bool OpenFile(const QString &fileName, int ioMode = 0);
    QString FileName() const { return fileName_; }
    void SetFileName(const QString &name) { fileName_ = name; }
    bool IsTempFile() const { return isTempFile_; }

private:
    bool openStream(int fd, QIODevice::OpenMode mode);
    bool readable() const;
    bool writable() const;

    std::shared_ptr<const ConfinedFolders> folders_;
    std::unique_ptr<QFile> file_;
    std::unique_ptr<QTextStream> stream_;
    QString fileName_;
    bool isTempFile_ = false;
    QString tempFileToDelete_;
};

// GetTempName's form: "rad" and five hexadecimal digits, then ".tmp".
QString GenerateTempName();

} // namespace webhost
