#include "TextReader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "AppError.h"
#include "CodePage.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr char Utf8Bom[] = "\xEF\xBB\xBF";
constexpr char Utf16LeBom[] = "\xFF\xFE";
constexpr char Utf16BeBom[] = "\xFE\xFF";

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
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace

TTextEncoding DetectTextEncoding(QByteArrayView bytes)
{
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

QStringList ReadTextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TAppError(u"Nie można otworzyć pliku %1: %2."_s.arg(path, FileErrorReason(file)));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw TAppError(u"Nie można odczytać pliku %1: %2."_s.arg(path, FileErrorReason(file)));
    return ReadTextLines(bytes);
}

QString FileErrorReason(const QFile &file)
{
    const QFileInfo info(file.fileName());
    if (!info.exists())
        return u"plik nie istnieje"_s;
    if (info.isDir())
        return u"to jest folder"_s;
    if (file.error() == QFileDevice::PermissionsError || !info.isReadable())
        return u"brak uprawnień"_s;
    return file.errorString();
}

