/*
 * TAppError keeps its Polish message as a QString and also hands it to std::runtime_error as a
 * std::string. ErrorText turns any exception into a text for the user, and the other functions
 * build the fixed Polish messages, with paths given in the system's separators.
 */
#include "shared/AppError.h"

#include <new>

#include <QDir>

using namespace Qt::Literals::StringLiterals;

TAppError::TAppError(const QString &message)
    : std::runtime_error(message.toStdString()), fMessage(message)
{
}

QString ErrorText(const std::exception &e)
{
    // A TAppError is tested first and gives its own message; std::bad_alloc gets the out-of-memory
    // text, and anything else the generic one.
    if (const auto *app = dynamic_cast<const TAppError *>(&e))
        return app->Message();
    // The library's own texts are English and say nothing to the user; say what happened instead.
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return OutOfMemoryText();
    return UnexpectedErrorText();
}

QString OutOfMemoryText()
{
    return u"Za mało pamięci, aby dokończyć tę czynność; została przerwana."_s;
}

QString UnexpectedErrorText()
{
    return u"Nieoczekiwany błąd programu; czynność została przerwana."_s;
}

QString FolderNotCreatedText(const QString &path)
{
    return u"Nie można utworzyć folderu %1"_s.arg(QDir::toNativeSeparators(path));
}

QString FileNotRemovedText(const QString &path)
{
    return u"Nie można usunąć pliku %1"_s.arg(QDir::toNativeSeparators(path));
}
