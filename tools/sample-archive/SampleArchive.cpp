/*
 * Writes a sample archive to disk for one or more virtual printers. Each TPrinterWriter draws a
 * printer identity from the seed and writes its media one after another: a folder per day with the
 * day copy and its sealed digest, the labels of all media so far and, for a closed medium, a key
 * file. A sealed file is a 24-byte key block followed by the SHA-1, padded to 24 bytes and
 * encrypted with the frame cipher. Report numbers, receipt numbers and dates run on across a
 * printer's media through one TPrintoutGenerator. Every written day calls the shared step, which
 * reports progress and throws when the callback returns false, and TSampleArchive collects the
 * media, the file count and the bytes.
 */
#include "sample-archive/SampleArchive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "printout/PrintoutRandom.h"
#include "printout/TervioPrintout.h"
#include "shared/AppError.h"
#include "shared/ArchiveLayout.h"
#include "shared/ProjectUtils.h"
#include "shared/TBlowfish_cipher_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Digest and key files are laid out here by hand, not through shared/DigestSeal, on purpose: an
// independent writer, so that `verify` reading these archives cross-checks the shared format
// instead of agreeing with itself.
constexpr int EncodedKeySize = 24;
constexpr int DigestBlockSize = 24;        // SHA-1 and four zero bytes
// 48 bytes: the key block plus the sealed digest.
constexpr int DigestFileSize = EncodedKeySize + DigestBlockSize;
constexpr int NipDigits = 10;
constexpr int RegisterDigits = 8;
constexpr int LettersInAlphabet = 26;
constexpr quint64 PrinterSeedMix = 0xD6E8FEB86659FD93ULL;
// A day has a RAM clearing when a draw from 0..999 falls below 3, so 3 times in 1000.
constexpr int RamClearPercentPerMille = 3;
// A day's copy ends with its daily report block after the receipt that reached the target, so
// the target leaves room for the block below the drawn size and for the largest receipt above it.
constexpr int ReportBlockBytes = 1500;
constexpr int LargestReceiptBytes = 2600;
// Rate of letter B after a rate change, 7,00 %.
constexpr qint64 RateAfterChangeB = 700;

QByteArray RandomBytes(TPrintoutRandom &random, int count)
{
    // Each byte is drawn separately from 0..255; these fill the key block, which SealDigest leaves
    // unencrypted.
    QByteArray bytes(count, Qt::Uninitialized);
    for (char &b : bytes)
        b = static_cast<char>(random.Range(0, 255));
    return bytes;
}

TPrinterIdentity MakePrinter(TPrintoutRandom &random, int index)
{
    TPrinterIdentity printer;
    QString letters;
    // Three letters, seven drawn digits and a last digit from the index make up the unique number.
    for (int i = 0; i < 3; ++i)
        letters += QChar(u'A' + int(random.Range(0, LettersInAlphabet - 1)));
    QString digits;
    for (int i = 0; i < RegisterDigits - 1; ++i)
        digits += QChar(u'0' + int(random.Range(0, 9)));
    // The last digit keeps two printers of one archive apart whatever the draw.
    printer.UniqueNumber = letters % u' ' % digits % QChar(u'0' + index % 10);
    QString nip;
    for (int i = 0; i < NipDigits; ++i)
        nip += QChar(u'0' + int(random.Range(i == 0 ? 1 : 0, 9)));
    printer.Nip = nip.left(3) % u'-' % nip.mid(3, 3) % u'-' % nip.mid(6, 2) % u'-' % nip.mid(8, 2);
    static const QList<QStringList> shops = {
        {u"Sklep Spożywczo-Przemysłowy „Pod Lipą”"_s, u"ul. Źródlana 7, 05-800 Pruszków"_s},
        {u"Piekarnia i Cukiernia „Kłos”"_s, u"ul. Żeromskiego 12/3, 30-001 Kraków"_s},
        {u"Bar Mleczny „Wędrowiec”"_s, u"pl. Grunwaldzki 5, 50-384 Wrocław"_s},
    };
    // Shop headers cycle with the index.
    printer.ShopLines = shops[index % shops.size()];
    return printer;
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed open and a short write both throw, so no caller counts a file that was only partly
    // written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw TAppError(u"Nie można zapisać pliku %1: %2"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
}

void MakeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        throw TAppError(FolderNotCreatedText(path));
}

QByteArray Sha1(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1);
}

QByteArray SealDigest(const TBlowfish_cipher &cipher, const QByteArray &encodedKey, const QByteArray &sha1)
{
    // The SHA-1's 20 bytes are padded with zeros to 24 (longer input is cut) and encrypted in
    // place.
    QByteArray sealed = sha1.leftJustified(DigestBlockSize, '\0', true);
    cipher.Execute(blf_encode, sealed.data(), sealed.size());
    // The key block is fitted to exactly 24 bytes in front, giving a 48-byte file.
    return encodedKey.leftJustified(EncodedKeySize, '\0', true) + sealed;
}

// One printer's media, day by day; reports and dates run on from one medium to the next.
class TPrinterWriter
{
public:
    // Using index + 1 keeps the first printer's stream from using options.Seed itself; the
    // generator's seed is the next draw after the identity.
    TPrinterWriter(const TSampleArchiveOptions &options, int index, TSampleArchive &archive,
                   const std::function<void()> &step)
        : fOptions(options), fRandom(options.Seed ^ (PrinterSeedMix * quint64(index + 1))),
          fPrinter(MakePrinter(fRandom, index)), fGenerator(fPrinter, fRandom.Next()), fArchive(archive),
          fStep(step), fTotalDays(options.MediaPerPrinter * options.DaysPerMedium),
          fCipher(options.FrameKey.isEmpty() ? QByteArray(SampleArchiveFrameKey) : options.FrameKey)
    {
        // Each printer starts at report 1 and receipt 1 on the options' first date.
        fGenerator.SetNext(options.FirstDate, 1, 1);
    }

    void Write();

private:
    TDayOptions DayOptions(int dayIndex);
    void WriteMedium(int number, bool closed);
    void WriteLabels(const QString &folder);

    const TSampleArchiveOptions &fOptions;
    // Declared before fPrinter and fGenerator because their initializers draw from it, so it must
    // be constructed first.
    TPrintoutRandom fRandom;
    TPrinterIdentity fPrinter;
    TPrintoutGenerator fGenerator;
    TSampleArchive &fArchive;
    // A reference to GenerateSampleArchive's step, valid while that call runs.
    const std::function<void()> &fStep;
    const int fTotalDays;
    const TBlowfish_cipher fCipher;
    // Day count across all of the printer's media, driving the half and two-thirds switches in
    // DayOptions.
    int fDayIndex = 0;
    // Date of the first EUR day; set once and repeated in every later currency entry.
    QDate fCurrencyChange;
    // Labels of the media written so far; each medium folder receives all of them.
    QList<TMediumLabelInfo> fLabels;
};

TDayOptions TPrinterWriter::DayOptions(int dayIndex)
{
    TDayOptions day;
    day.Receipts = fOptions.ReceiptsPerDay;
    // 0..2 non-fiscal printouts and, when Chance(30) holds, 1..2 cancelled ones.
    day.NonFiscal = int(fRandom.Range(0, 2));
    day.Cancelled = fRandom.Chance(30) ? int(fRandom.Range(1, 2)) : 0;
    // Never on the printer's first day.
    day.RamCleared = dayIndex > 0 && fRandom.Range(0, 999) < RamClearPercentPerMille;
    // With 10 days in all, EUR starts at day index 5.
    if (fOptions.SecondCurrency && dayIndex >= fTotalDays / 2) {
        // The entry keeps the day the currency changed.
        if (!fCurrencyChange.isValid())
            fCurrencyChange = fGenerator.NextDate();
        day.Currency = u"EUR"_s;
        day.CurrencyEntry = fCurrencyChange.toString(u"dd-MM-yyyy"_s) + u" 00:00"_s;
    }
    // Letter B changes from day index fTotalDays × 2 / 3 on, e.g. index 6 of 10.
    if (fOptions.RateChange && dayIndex >= fTotalDays * 2 / 3)
        day.Rates[1] = RateAfterChangeB;
    // A size range replaces the receipt count with a character target: min 10000 and max 50000
    // give high 47400 and a target of 8500..45900, leaving room for the report block and for the
    // receipt that crosses the target.
    if (fOptions.MinFileBytes > 0) {
        day.Receipts = 0;
        // qMax keeps high at least MinFileBytes when the range is narrower than one receipt.
        const qint64 high = qMax(fOptions.MinFileBytes, fOptions.MaxFileBytes - LargestReceiptBytes);
        day.TargetBytes = fRandom.Range(fOptions.MinFileBytes, high) - ReportBlockBytes;
    }
    return day;
}

void TPrinterWriter::WriteMedium(int number, bool closed)
{
    TSampleMedium medium;
    medium.UniqueNumber = fPrinter.UniqueNumber;
    medium.Number = number;
    medium.Closed = closed;
    medium.Folder = MediumFolderPath(EnsureTrailingChar(fOptions.Root), fPrinter.UniqueNumber, number);
    MakeFolder(medium.Folder);

    TMediumLabelInfo label;
    label.Number = number;
    label.UniqueNumber = fPrinter.UniqueNumber;
    label.Nip = fPrinter.Nip;
    label.Closed = closed;
    QList<TLabelTurnover> turnovers;
    QByteArray digests;
    for (int d = 0; d < fOptions.DaysPerMedium; ++d, ++fDayIndex) {
        // Shops rest on Sundays.
        if (fGenerator.NextDate().dayOfWeek() == Qt::Sunday)
            fGenerator.SetNext(fGenerator.NextDate().addDays(1), fGenerator.NextReportNumber(),
                               fGenerator.NextReceiptNumber());
        // DayOptions runs after the skip, so a currency change records the day's real date.
        const TDayCopy day = fGenerator.NextDay(DayOptions(fDayIndex));
        const TDaySummary &s = day.Summary;
        const QString dateFolder = DateFolderPath(medium.Folder, s.Date);
        MakeFolder(dateFolder);
        const QString path = ReportFilePath(dateFolder, s.ReportNumber);
        WriteFile(path, day.Bytes);
        const QByteArray digest = Sha1(day.Bytes);
        // Day digests are concatenated in order; a closed medium's key file seals their SHA-1.
        digests += digest;
        // Each seal takes a fresh random key block.
        WriteFile(DigestFilePath(path), SealDigest(fCipher, RandomBytes(fRandom, EncodedKeySize), digest));
        fArchive.Files += 2;
        fArchive.Bytes += day.Bytes.size() + DigestFileSize;
        medium.ReportFiles << path;

        // The first day sets the start of the range; every day moves its end.
        if (d == 0) {
            medium.ReportFrom = label.ReportFrom = s.ReportNumber;
            medium.DateFrom = label.ReportFromDate = s.Date;
        }
        medium.ReportTo = label.ReportTo = s.ReportNumber;
        medium.DateTo = label.ReportToDate = s.Date;
        label.RamClearCount += s.RamCleared ? 1 : 0;
        // A new turnover opens whenever the currency changes, so a medium spanning the switch
        // lists both currencies separately.
        if (turnovers.isEmpty() || turnovers.last().Currency != s.Currency)
            turnovers << TLabelTurnover{0, s.Currency, 0};
        turnovers.last().Amount += s.Total;
        // The tax of all letters is added together.
        for (qint64 tax : s.Ptu)
            turnovers.last().Ptu += tax;
        // One progress step per day; it may throw to abort.
        fStep();
    }
    if (closed) {
        // Only a closed label gets a closing time and turnovers.
        label.CloseDateTime = QDateTime(label.ReportToDate, QTime(21, 30, 0));
        label.Turnovers = turnovers;
        const QString keyFile = KeyFilePath(medium.Folder, fPrinter.UniqueNumber, number);
        WriteFile(keyFile, SealDigest(fCipher, RandomBytes(fRandom, EncodedKeySize), Sha1(digests)));
        fArchive.Files += 1;
        fArchive.Bytes += DigestFileSize;
    }
    fLabels << label;
    medium.LabelFile = medium.Folder + LabelFileName(number);
    // Called after this label is appended, so the folder gets its own label and those of earlier
    // media.
    WriteLabels(medium.Folder);
    fArchive.Media << medium;
}

// A medium folder keeps the labels of the printer's earlier media beside its own.
void TPrinterWriter::WriteLabels(const QString &folder)
{
    // Rewrites each earlier label with a fresh digest file here, and the archive counters count
    // these copies too.
    for (const TMediumLabelInfo &label : std::as_const(fLabels)) {
        const QByteArray text = MakeMediumLabel(label);
        const QString path = folder + LabelFileName(label.Number);
        WriteFile(path, text);
        WriteFile(LabelDigestPath(folder, LabelFileName(label.Number)),
                  SealDigest(fCipher, RandomBytes(fRandom, EncodedKeySize), Sha1(text)));
        fArchive.Files += 2;
        fArchive.Bytes += text.size() + DigestFileSize;
    }
}

void TPrinterWriter::Write()
{
    // Only the last medium can stay open, and only with LastMediumOpen.
    for (int m = 1; m <= fOptions.MediaPerPrinter; ++m)
        WriteMedium(m, !(fOptions.LastMediumOpen && m == fOptions.MediaPerPrinter));
}

} // namespace

// A single closed medium of FullMediumReports days, with file sizes in the full-medium range.
TSampleArchiveOptions FullMediumOptions(const QString &root, quint64 seed)
{
    TSampleArchiveOptions options;
    options.Root = root;
    options.Seed = seed;
    options.Printers = 1;
    options.MediaPerPrinter = 1;
    options.DaysPerMedium = FullMediumReports;
    options.LastMediumOpen = false;
    options.MinFileBytes = FullMediumMinFileBytes;
    options.MaxFileBytes = FullMediumMaxFileBytes;
    return options;
}

TSampleArchive GenerateSampleArchive(const TSampleArchiveOptions &options, const TSampleProgress &progress)
{
    if (options.Printers < 1 || options.MediaPerPrinter < 1 || options.DaysPerMedium < 1)
        throw TAppError(u"Liczba drukarek, nośników i dni musi być dodatnia."_s);
    // Report numbers run on across media, so media times days is the printer's report count.
    if (options.MediaPerPrinter > MaxDiskNumber || options.MediaPerPrinter * options.DaysPerMedium > MaxReportNumber)
        throw TAppError(u"Drukarka ma co najwyżej %1 nośników i %2 raportów dobowych."_s.arg(MaxDiskNumber)
                            .arg(MaxReportNumber));
    MakeFolder(options.Root);
    TSampleArchive archive;
    // Progress total in days, matching one step call per day.
    const int total = options.Printers * options.MediaPerPrinter * options.DaysPerMedium;
    int done = 0;
    const std::function<void()> step = [&] {
        ++done;
        // A false answer from the callback aborts with an exception thrown out of the running
        // writer.
        if (progress && !progress(done, total))
            throw TAppError(u"Przerwane przez użytkownika."_s);
    };
    for (int p = 0; p < options.Printers; ++p)
        TPrinterWriter(options, p, archive, step).Write();
    return archive;
}

QByteArray MakeDigestFile(const QByteArray &encodedKey, const QByteArray &data, const QByteArray &frameKey)
{
    // Same layout as the archive's digest files, with the given key block and frame key.
    return SealDigest(TBlowfish_cipher(frameKey), encodedKey, Sha1(data));
}
