#pragma once

#include <memory>

#include <QString>

class QFileDevice;
class QIODevice;

// A file written in full or not at all. A new or regular file is written beside the target under
// a temporary name and takes its place only when every byte reached the disk; a device or a pipe
// (/dev/stdout, a printer port) is written directly and every write is checked. Nothing is left
// behind when Commit is never reached.
class TSafeOutputFile
{
public:
    explicit TSafeOutputFile(const QString &fileName);
    ~TSafeOutputFile();
    TSafeOutputFile(const TSafeOutputFile &) = delete;
    TSafeOutputFile &operator=(const TSafeOutputFile &) = delete;

    // The open device to write to; throws TAppError "Nie można zapisać pliku …".
    QIODevice *Open();
    // Puts the file in place; throws TAppError "Nie można zapisać pliku …" when any write failed.
    void Commit();
    // "Nie można zapisać pliku …" for this file.
    QString FailureText() const;

private:
    QString fFileName;
    std::unique_ptr<QFileDevice> fFile;
    bool fDirect = false;
};
