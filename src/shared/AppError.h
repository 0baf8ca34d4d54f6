#pragma once

#include <stdexcept>

#include <QString>

// An error inside the programs: carries the Polish message shown to the user.
class TAppError : public std::runtime_error
{
public:
    explicit TAppError(const QString &message);

    const QString &Message() const noexcept { return fMessage; }

private:
    QString fMessage;
};

// The Polish text of any exception, for the boundaries that catch and translate: the message of
// a TAppError, a Polish sentence for anything else (never the library's English what()).
QString ErrorText(const std::exception &e);
// "Nie można utworzyć folderu …" and "Nie można usunąć pliku …", the path in the system's form.
QString FolderNotCreatedText(const QString &path);
QString FileNotRemovedText(const QString &path);
// The texts of running out of memory and of any other error that is not a TAppError.
QString OutOfMemoryText();
QString UnexpectedErrorText();
