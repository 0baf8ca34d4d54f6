/*
 * Turns stored text files into lines. OpenStoredFile refuses anything but a regular file within a
 * size limit. The bytes are decoded by their byte-order mark (UTF-8, UTF-16 in either byte order),
 * or as Windows-1250 when there is none, and the text is split at CR LF, CR or LF. ReadTextFile
 * chains the open, a single read and ReadTextLines. Every failure throws TAppError with the native
 * path and a Polish reason, which FileErrorReason supplies when the system refused.
 */
#include "shared/TextReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include "shared/AppError.h"
#include "shared/CodePage.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr char Utf8Bom[] = "\xEF\xBB\xBF";
constexpr char Utf16LeBom[] = "\xFF\xFE";
constexpr char Utf16BeBom[] = "\xFE\xFF";
constexpr double BytesPerMegabyte = 1024.0 * 1024.0;

// Binary megabytes with one decimal in the Polish form, so 1572864 bytes show as "1,5".
QString MegabytesText(qint64 bytes)
{
    return QLocale(QLocale::Polish).toString(static_cast<double>(bytes) / BytesPerMegabyte, 'f', 1);
}

// sizeof counts the terminating null, hence the minus one: 3 bytes for UTF-8 and 2 for UTF-16.
// Both UTF-16 marks are the same length, so the little-endian one measures both; Windows-1250 has
// no mark to skip.
qsizetype BomLength(TTextEncoding encoding)
{
    switch (encoding) {
    case TTextEncoding::Utf8:
        return qsizetype(sizeof(Utf8Bom)) - 1;
    case TTextEncoding::Utf16LE:
    case TTextEncoding::Utf16BE:
        return qsizetype(sizeof(Utf16LeBom)) - 1;
    case TTextEncoding::Cp1250:
        break;
    }
    return 0;
}

QString Decode(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    // A fresh stateless decoder per call, so nothing from an earlier buffer carries into this one.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace

TTextEncoding DetectTextEncoding(QByteArrayView bytes)
{
    // The marks are tried in turn and the first match wins; bytes that match none, including empty
    // input, are read as Windows-1250.
    if (bytes.startsWith(QByteArrayView(Utf8Bom)))
        return TTextEncoding::Utf8;
    if (bytes.startsWith(QByteArrayView(Utf16LeBom)))
        return TTextEncoding::Utf16LE;
    if (bytes.startsWith(QByteArrayView(Utf16BeBom)))
        return TTextEncoding::Utf16BE;
    return TTextEncoding::Cp1250;
}

QString DecodeStoredText(QByteArrayView bytes)
{
    const TTextEncoding encoding = DetectTextEncoding(bytes);
    // For Windows-1250 the length is 0, so the whole buffer, even an empty one, is decoded.
    const QByteArrayView body = bytes.sliced(BomLength(encoding));
    switch (encoding) {
    case TTextEncoding::Utf8:
        return Decode(QStringConverter::Utf8, body);
    case TTextEncoding::Utf16LE:
        return Decode(QStringConverter::Utf16LE, body);
    case TTextEncoding::Utf16BE:
        return Decode(QStringConverter::Utf16BE, body);
    case TTextEncoding::Cp1250:
        break;
    }
    return FromCp1250(body);
}

// "a\r\nb\n" gives "a" at the CR, skips the LF, gives "b" at the last LF; start then equals n, so
// no empty last line: ["a","b"]. "a\n\nb" gives "a", "", "b"; empty text gives no lines.
QStringList SplitTextLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        if (ch != u'\r' && ch != u'\n')
            continue;
        lines.append(text.sliced(start, i - start).toString());
        // CR LF counts as one line end; a lone CR ends a line by itself.
        if (ch == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.sliced(start).toString());
    return lines;
}

QStringList ReadTextLines(QByteArrayView bytes)
{
    return SplitTextLines(DecodeStoredText(bytes));
}

void OpenStoredFile(QFile &file, qint64 maxBytes)
{
    const QString shown = QDir::toNativeSeparators(file.fileName());
    // Checked before opening: opening a pipe for reading waits for a writer that never comes.
    const QFileInfo info(file.fileName());
    // QFileInfo follows links, so a link to a regular file passes, while a pipe, socket or device
    // is refused here.
    if (info.exists() && !info.isDir() && !info.isFile())
        throw TAppError(u"Nie można otworzyć pliku %1: to nie jest zwykły plik (potok, gniazdo lub urządzenie)."_s
                            .arg(shown));
    // A missing path or a folder fails isFile and is reported through FileErrorReason, as is a
    // refused open.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        throw TAppError(u"Nie można otworzyć pliku %1: %2."_s.arg(shown, FileErrorReason(file)));
    // A file of exactly maxBytes is taken. A larger one is closed before throwing, so the caller's
    // QFile is not left open.
    if (file.size() > maxBytes) {
        const qint64 size = file.size();
        file.close();
        throw TAppError(u"Plik %1 jest za duży (%2 MB, najwyżej %3 MB): to nie jest kopia zapisana przez "
                        u"archiwizator."_s.arg(shown, MegabytesText(size), MegabytesText(maxBytes)));
    }
}

QStringList ReadTextFile(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    OpenStoredFile(file, maxBytes);
    // No more than the size found on opening, should the file grow meanwhile.
    const QByteArray bytes = file.read(file.size());
    // A short or failed read shows only in error(), not in the returned bytes.
    if (file.error() != QFileDevice::NoError)
        throw TAppError(u"Nie można odczytać pliku %1: %2."_s.arg(QDir::toNativeSeparators(path),
                                                                 FileErrorReason(file)));
    return ReadTextLines(bytes);
}

// The path's state is checked first, since a missing file or folder explains more than the open
// error. Then come the error codes with a known reason, then readability for a refusal without
// one, and last a general reason.
QString FileErrorReason(const QFile &file)
{
    const QFileInfo info(file.fileName());
    if (!info.exists())
        return u"plik nie istnieje"_s;
    if (info.isDir())
        return u"to jest folder"_s;
    if (!info.isFile())
        return u"to nie jest zwykły plik"_s;
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        return u"brak uprawnień"_s;
    case QFileDevice::ReadError:
        return u"błąd odczytu z dysku"_s;
    case QFileDevice::ResourceError:
        return u"brak zasobów systemu (pamięci lub uchwytów plików)"_s;
    default:
        break;
    }
    if (!info.isReadable())
        return u"brak uprawnień"_s;
    return u"błąd systemu plików"_s;
}
