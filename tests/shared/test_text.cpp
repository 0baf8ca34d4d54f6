/*
 * Checks the Windows-1250 code page conversion against glibc's iconv, then the text reader's
 * choice of encoding by byte order mark, its splitting into lines and its reading of a file. The
 * iconv helpers are compiled only when <iconv.h> is found. Without it the comparison test skips
 * itself, while the round-trip, replacement, decoding, splitting and file tests still run. Each
 * parameterised suite names its cases after their name field, so a failure reports the encoding or
 * line-end shape that broke.
 */
#include <gtest/gtest.h>

#if __has_include(<iconv.h>)
#include <iconv.h>
#define PELVARO_HAS_ICONV 1
#endif

#include <QDir>
#include <QTemporaryDir>

#include "shared/AppError.h"
#include "shared/CodePage.h"
#include "shared/TextReader.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Every value a single byte can take, walked as 0..255 by the comparison test.
constexpr int ByteValues = 256;

#ifdef PELVARO_HAS_ICONV
// The code page's undefined bytes: kept as the control character of the same value.
bool IsUndefinedInCp1250(int b)
{
    // The comparison loop skips these bytes, and UndefinedBytesSurviveARoundTrip checks them on
    // their own instead.
    return b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98;
}

// glibc's own conversion of one byte, as the reference the table must agree with.
QString IconvCp1250(unsigned char byte)
{
    // A converter is opened and closed for each byte, so no conversion state carries over between
    // calls. An empty result covers both a failed open and a failed conversion, and the caller
    // reports either one as a missing mapping.
    iconv_t cd = iconv_open("UTF-16LE", "CP1250");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    char in[1] = {static_cast<char>(byte)};
    char16_t out[4] = {};
    char *inPtr = in;
    char *outPtr = reinterpret_cast<char *>(out);
    size_t inLeft = 1, outLeft = sizeof(out);
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        return {};
    // iconv moves outPtr forward and shrinks outLeft, so the units written are (sizeof(out) -
    // outLeft) / 2. For example, one byte giving one unit leaves outLeft at 8 - 2 = 6, so (8 - 6)
    // / 2 = 1 unit is returned.
    return QString::fromUtf16(out, (sizeof(out) - outLeft) / sizeof(char16_t));
}
#endif

} // namespace

TEST(CodePage, EveryDefinedByteDecodesAsIconvDoesAndEncodesBack)
{
#ifndef PELVARO_HAS_ICONV
    GTEST_SKIP() << "no iconv to compare with";
#else
    for (int b = 0; b < ByteValues; ++b) {
        if (IsUndefinedInCp1250(b))
            continue;
        const QByteArray byte(1, static_cast<char>(b));
        const QString expected = IconvCp1250(static_cast<unsigned char>(b));
        // An empty reference would make the comparisons below meaningless, so the loop stops at
        // the first byte iconv cannot convert.
        ASSERT_FALSE(expected.isEmpty()) << "iconv has no CP1250 mapping for " << b;
        EXPECT_EQ(FromCp1250(byte), expected) << "byte " << b;
        bool lossless = false;
        // Encoding the reference must give back the same single byte and keep lossless true, so
        // the table maps one-to-one over every defined byte.
        EXPECT_EQ(ToCp1250(expected, &lossless), byte) << "byte " << b;
        EXPECT_TRUE(lossless);
    }
#endif
}

TEST(CodePage, UndefinedBytesSurviveARoundTrip)
{
    const QByteArray bytes("\x81\x83\x88\x90\x98", 5);
    // Decoding keeps each undefined byte as the control character of the same value, and encoding
    // turns it back, so all five bytes come out as they went in.
    EXPECT_EQ(ToCp1250(FromCp1250(bytes)), bytes);
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    bool lossless = true;
    // The Polish letters have code-page bytes, while each character the page lacks becomes one
    // '?'. A single such character is enough to clear lossless.
    EXPECT_EQ(ToCp1250(u"Zażółć ₽ 日"_s, &lossless), QByteArray("Za\xBF\xF3\xB3\xE6 ? ?"));
    EXPECT_FALSE(lossless);
}

struct TDecodeCase
{
    const char *name;
    QByteArray bytes;
    TTextEncoding encoding;
};

class TextDecoding : public ::testing::TestWithParam<TDecodeCase> {};

TEST_P(TextDecoding, ByteOrderMarkSelectsTheEncodingAndIsDropped)
{
    // The mark decides the encoding, and the decoded text must not begin with it. The Cp1250 case
    // has no mark and falls back to the code page.
    EXPECT_EQ(DetectTextEncoding(GetParam().bytes), GetParam().encoding);
    EXPECT_EQ(DecodeStoredText(GetParam().bytes), u"Łódź"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, TextDecoding,
    ::testing::Values(
        TDecodeCase{"Cp1250", QByteArray("\xA3\xF3\x64\x9F"), TTextEncoding::Cp1250},
        TDecodeCase{"Utf8", QByteArray("\xEF\xBB\xBF\xC5\x81\xC3\xB3\x64\xC5\xBA"), TTextEncoding::Utf8},
        TDecodeCase{"Utf16LE", QByteArray("\xFF\xFE\x41\x01\xF3\x00\x64\x00\x7A\x01", 10),
                    TTextEncoding::Utf16LE},
        TDecodeCase{"Utf16BE", QByteArray("\xFE\xFF\x01\x41\x00\xF3\x00\x64\x01\x7A", 10),
                    TTextEncoding::Utf16BE}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TextDecoding, Utf8WithoutAMarkIsReadAsCp1250)
{
    // What the printer sends never carries a mark; its bytes stay Windows-1250.
    EXPECT_EQ(DecodeStoredText(QByteArray("\xC5\x81")), u"Ĺ\u0081"_s);
}

struct TSplitCase
{
    const char *name;
    QString text;
    QStringList lines;
};

class TextLines : public ::testing::TestWithParam<TSplitCase> {};

TEST_P(TextLines, EndAtCrLfCrOrLf)
{
    // CR LF, a lone CR and a lone LF each end a line. An end at the very end of the text starts no
    // further line, so "a\r\nb\r\n" gives two lines and the empty text gives none.
    EXPECT_EQ(SplitTextLines(GetParam().text), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, TextLines,
    ::testing::Values(
        TSplitCase{"Empty", u""_s, {}},
        TSplitCase{"NoLineEnd", u"a"_s, {u"a"_s}},
        TSplitCase{"TrailingCrLfStartsNoLine", u"a\r\nb\r\n"_s, {u"a"_s, u"b"_s}},
        TSplitCase{"MixedEnds", u"a\rb\nc\r\nd"_s, {u"a"_s, u"b"_s, u"c"_s, u"d"_s}},
        TSplitCase{"LfCrIsTwoEnds", u"a\n\rb"_s, {u"a"_s, u""_s, u"b"_s}},
        TSplitCase{"EmptyLinesKept", u"\r\n\r\nx\n\n"_s, {u""_s, u""_s, u"x"_s, u""_s}},
        TSplitCase{"LoneCrAtEnd", u"a\r"_s, {u"a"_s}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TextFile, ReadsLinesOfAStoredFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"t.txt"_s);
    TestSupport::WriteFile(path, QByteArray("Zaj\xEAte\r\n\xB3\xF3\xBFko\r\n"));
    // The file carries no mark, so its bytes are read as Windows-1250, and the final CR LF adds no
    // empty last line.
    EXPECT_EQ(ReadTextFile(path, MaxLabelFileBytes), (QStringList{u"Zajęte"_s, u"łóżko"_s}));
}

TEST(TextFile, UnreadablePathThrowsAPolishErrorNamingIt)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"brak.txt"_s);
    const QString folder = dir.path();
    // A missing file and a folder both fail to open, and each must give its own reason in the
    // message.
    for (const auto &[path, reason] : {std::pair{missing, u"plik nie istnieje"_s},
                                       std::pair{folder, u"to jest folder"_s}}) {
        try {
            ReadTextFile(path, MaxLabelFileBytes);
            // Reached only when ReadTextFile returns instead of throwing.
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const TAppError &e) {
            // The message shows the path with the platform's native separators, so the expectation
            // builds it the same way.
            EXPECT_EQ(e.Message(), u"Nie można otworzyć pliku %1: %2."_s.arg(QDir::toNativeSeparators(path), reason));
        }
    }
}
