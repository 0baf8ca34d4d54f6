#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryFile>

#include "reports/cli/CliArchive.h"
#include "reports/cli/CliCommands.h"
#include "reports/cli/CliPeriod.h"
#include "reports/cli/CliSupport.h"
#include "reports/engine/Receipts.h"
#include "reports/engine/ReportText.h"
#include "reports/engine/SalesBrowse.h"
#include "reports/engine/SearchRun.h"
#include "shared/ArchiveScan.h"
#include "shared/TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString NoReportsText = u"Brak raportów fiskalnych na tym nośniku."_s;

// The receipts of a search's receipt list, kept in a temporary file while the files are searched
// and printed in the order of the list at the end. An entry is held as its text before the path
// (receipt and report number), the number of its file and the place of its receipts in the
// spool, so the list of a whole medium takes a few MB.
class TReceiptSpool
{
public:
    // Keeps the entries of one file (as one file's search lists them) with, for each, what showing
    // its receipt gives (printouts: by receipt number, as the search collected them).
    void Keep(const QStringList &entries, const QHash<QString, QByteArray> &printouts)
    {
        if (entries.isEmpty())
            return;
        Open();
        // One block for the file, in a buffer kept from file to file.
        fParts.clear();
        qsizetype total = 0;
        for (const QString &entry : entries) {
            fParts.push_back(printouts.value(ReceiptNumberOfEntry(entry), QByteArrayLiteral("\n")));
            total += fParts.back().size();
        }
        fBlock.resize(0);
        fBlock.reserve(total);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QString &entry = entries.at(i);
            const qsizetype bar = entry.indexOf(u'|');
            const QStringView key = QStringView(entry).first(bar);
            const QStringView path = QStringView(entry).sliced(bar + 1);
            if (fPaths.isEmpty() || fPaths.constLast() != path) {
                fPaths.append(path.toString());
                fPlainPaths.push_back(Plain(path));
            }
            const QByteArray &receipt = fParts[static_cast<size_t>(i)];
            fKept.push_back(TKept{fEnd + fBlock.size(), receipt.size(), static_cast<qint32>(fPaths.size() - 1),
                                  static_cast<qint64>(fKeys.size()), static_cast<qint32>(key.size()),
                                  Plain(key) && fPlainPaths.back()});
            fKeys.insert(fKeys.end(), key.utf16(), key.utf16() + key.size());
            fBlock += receipt;
        }
        // Only appended to until EmitAll, so the position stays at the end.
        if (fFile.write(fBlock) != fBlock.size())
            throw TAppError(u"Nie można zapisać pliku tymczasowego %1."_s.arg(QDir::toNativeSeparators(fFile.fileName())));
        fEnd += fBlock.size();
    }

    qsizetype Count() const { return static_cast<qsizetype>(fKept.size()); }

    // Hands the kept receipts to put in the order of their entries.
    template <typename Put>
    void EmitAll(const Put &put)
    {
        std::sort(fKept.begin(), fKept.end(), [this](const TKept &a, const TKept &b) { return Before(a, b); });
        if (!fKept.empty() && !fFile.flush())
            throw TAppError(ReadError());
        for (const TKept &kept : fKept)
            put(Read(kept.At, kept.Size));
    }

private:
    struct TKept
    {
        qint64 At;          // in the spool
        qsizetype Size;
        qint32 File;        // in fPaths
        qint64 Key;         // in fKeys
        qint32 KeySize;
        bool Plain;         // no character at or above the surrogates: code units order it
    };

    // Windows of the spool read ahead: the list runs through the files in a few interleaved
    // streams (receipt numbers begin anew now and then), each read forward.
    struct TWindow
    {
        qint64 At = -1;
        QByteArray Bytes;
        quint64 Used = 0;
    };
    static constexpr qsizetype WindowBytes = 64 * 1024;
    static constexpr int Windows = 64;

    static bool Plain(QStringView text)
    {
        constexpr char16_t Surrogates = 0xD800;
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < Surrogates; });
    }

    QStringView KeyOf(const TKept &k) const { return QStringView(fKeys.data() + k.Key, k.KeySize); }

    QString Entry(const TKept &k) const { return KeyOf(k) + u'|' + fPaths.at(k.File); }

    // Whether a's entry sorts before b's, as the entries' strings do.
    bool Before(const TKept &a, const TKept &b) const
    {
        if (!a.Plain || !b.Plain)
            return Entry(a) < Entry(b);
        const QStringView ka = KeyOf(a), kb = KeyOf(b);
        const QStringView pa = fPaths.at(a.File), pb = fPaths.at(b.File);
        const auto at = [](QStringView key, QStringView path, qsizetype i) {
            return i < key.size() ? key[i].unicode() : i == key.size() ? u'|' : path[i - key.size() - 1].unicode();
        };
        const qsizetype na = ka.size() + 1 + pa.size(), nb = kb.size() + 1 + pb.size();
        for (qsizetype i = 0; i < std::min(na, nb); ++i) {
            const char16_t ca = at(ka, pa, i), cb = at(kb, pb, i);
            if (ca != cb)
                return ca < cb;
        }
        return na < nb;
    }

    QByteArrayView Read(qint64 at, qsizetype size)
    {
        TWindow *oldest = &fWindows[0];
        for (TWindow &w : fWindows) {
            if (w.At >= 0 && at >= w.At && at + size <= w.At + w.Bytes.size()) {
                w.Used = ++fClock;
                return QByteArrayView(w.Bytes).sliced(at - w.At, size);
            }
            if (w.Used < oldest->Used)
                oldest = &w;
        }
        // Read without the file's own buffer, which would copy every window once more.
        if (!fReader.isOpen() && !fReader.open(fFile.handle(), QIODevice::ReadOnly | QIODevice::Unbuffered,
                                               QFileDevice::DontCloseHandle))
            throw TAppError(ReadError());
        const qsizetype want = std::max(size, static_cast<qsizetype>(std::min<qint64>(WindowBytes, fEnd - at)));
        oldest->Bytes.resize(want);
        if (!fReader.seek(at) || fReader.read(oldest->Bytes.data(), want) != want)
            throw TAppError(ReadError());
        oldest->At = at;
        oldest->Used = ++fClock;
        return QByteArrayView(oldest->Bytes).first(size);
    }

    void Open()
    {
        if (!fFile.isOpen() && !fFile.open())
            throw TAppError(u"Nie można utworzyć pliku tymczasowego w folderze %1."_s.arg(
                QDir::toNativeSeparators(QDir::tempPath())));
    }

    QString ReadError() const
    {
        return u"Nie można odczytać pliku tymczasowego %1."_s.arg(QDir::toNativeSeparators(fFile.fileName()));
    }

    QTemporaryFile fFile;
    QFile fReader;
    qint64 fEnd = 0;
    QStringList fPaths;
    std::vector<bool> fPlainPaths;
    std::vector<char16_t> fKeys;
    std::vector<QByteArray> fParts;
    QByteArray fBlock;
    std::vector<TKept> fKept;
    std::array<TWindow, Windows> fWindows;
    quint64 fClock = 0;
};

} // namespace

int RunBrowseCommand(TCliContext &context, const QStringList &args)
{
    TCliParser parser(u"browse"_s,
                      u"Przeglądanie sprzedaży: kopie paragonów między dwoma paragonami, w zakresie raportów "
                      u"dobowych jednego nośnika, albo same raporty dobowe (--reports-only). Bez --reports ostatni "
                      u"raport nośnika; bez --receipts od pierwszego do ostatniego paragonu zakresu."_s);
    AddMediumOptions(parser);
    parser.Add(u"reports"_s, u"Zakres numerów raportów dobowych, np. 12-14."_s, u"od-do"_s);
    parser.Add(u"receipts"_s, u"Numer paragonu w pierwszym i w ostatnim raporcie zakresu, np. 5-40."_s, u"od-do"_s);
    parser.Add(u"reports-only"_s, u"Pokazuje tylko raporty dobowe zakresu."_s);
    AddOutputOptions(parser);
    if (!ParseCommandLine(context, parser, args))
        return ExitOk;

    TDF_Params &params = context.Params();
    const TCliMedium medium =
        SelectMedium(context.ReportsDirectory(parser), parser, {params.SearchCashReg(), params.ReportDiskNo()});
    TSalesBrowseRequest request;
    ScanMedium(medium.Folder, request.ReportEntries, nullptr, nullptr, nullptr, nullptr);
    if (request.ReportEntries.isEmpty())
        throw TAppError(NoReportsText);
    request.FromIndex = request.ToIndex = static_cast<int>(request.ReportEntries.size()) - 1;
    if (parser.IsSet(u"reports"_s)) {
        const auto [a, b] = parser.RangeValue(u"reports"_s);
        request.FromIndex = IndexOfReport(request.ReportEntries, std::min(a, b), false);
        request.ToIndex = IndexOfReport(request.ReportEntries, std::max(a, b), true);
    }
    request.ReportsOnly = parser.IsSet(u"reports-only"_s);
    if (parser.IsSet(u"receipts"_s)) {
        const auto [a, b] = parser.RangeValue(u"receipts"_s);
        request.ReceiptFrom = QString::number(a);
        request.ReceiptTo = QString::number(b);
    } else if (!request.ReportsOnly) {
        request.ReceiptFrom = ReceiptNumberChoices(ScanEntryPath(request.ReportEntries.at(request.FromIndex))).value(0);
        const QStringList last = ReceiptNumberChoices(ScanEntryPath(request.ReportEntries.at(request.ToIndex)));
        request.ReceiptTo = last.isEmpty() ? QString() : last.last();
    }

    TCliLines lines(context, parser);
    TCliProgress progress(context.Err(), context.ShowProgress(lines.Streams()), u"Raporty"_s);
    BuildSalesBrowse(request, lines.Sink(), progress.Fn());
    progress.Finish();
    if (lines.Count() == 0)
        context.Err().write(u"Uwaga: wybrany zakres nie zawiera żadnego wydruku.\n"_s.toUtf8());
    lines.Finish(true, SalesBrowseCaption(request));
    return ExitOk;
}

int RunSearchCommand(TCliContext &context, const QStringList &args)
{
    TCliParser parser(u"search"_s,
                      u"Wyszukiwanie sprzedaży w okresie na jednym nośniku: wg nazwy towaru (--name), symbolu "
                      u"stawki PTU (--symbol), stawki PTU w procentach (--rate) albo wg nazwy i symbolu lub nazwy i "
                      u"stawki. Bez --from i --to okresem jest cały nośnik."_s);
    AddMediumOptions(parser);
    parser.Add(u"name"_s, u"Nazwa towaru lub jej fragment."_s, u"tekst"_s);
    parser.Add(u"printer-name"_s, u"Porównuje nazwy w postaci z bazy towarowej drukarki."_s);
    parser.Add(u"whole"_s, u"Cały wyraz: nazwa musi zgadzać się w całości."_s);
    parser.Add(u"symbol"_s, u"Symbol stawki PTU, A-G."_s, u"litera"_s);
    parser.Add(u"rate"_s, u"Stawka PTU w procentach, np. 23 lub 5,5."_s, u"stawka"_s);
    AddPeriodOptions(parser, TPeriodChoices::OpenDates);
    parser.Add(u"receipts"_s, u"Zamiast wierszy sprzedaży pokazuje całe paragony, w których ją znaleziono."_s);
    AddOutputOptions(parser);
    if (!ParseCommandLine(context, parser, args))
        return ExitOk;

    TSalesSearchRequest request;
    const bool byName = parser.IsSet(u"name"_s), bySymbol = parser.IsSet(u"symbol"_s), byRate = parser.IsSet(u"rate"_s);
    if (bySymbol && byRate)
        throw TCliUsageError(u"Podaj symbol stawki PTU albo stawkę, nie oba."_s);
    if (!byName && !bySymbol && !byRate)
        throw TCliUsageError(u"Podaj kryterium: --name, --symbol lub --rate."_s);
    request.Mode = byName ? (bySymbol ? TSearchMode::NameSymbol : byRate ? TSearchMode::NameRate : TSearchMode::Name)
                          : (bySymbol ? TSearchMode::Symbol : TSearchMode::Rate);
    request.Name = parser.Value(u"name"_s);
    request.ByPrinterName = parser.IsSet(u"printer-name"_s);
    request.WholeName = parser.IsSet(u"whole"_s);
    if (bySymbol) {
        request.Symbol = parser.Value(u"symbol"_s).trimmed().toUpper();
        static const QRegularExpression letter(u"^[A-G]$"_s);
        if (!letter.match(request.Symbol).hasMatch())
            throw TCliUsageError(u"Symbol stawki PTU to litera od A do G, a nie „%1”."_s.arg(parser.Value(u"symbol"_s)));
    }
    if (byRate) {
        request.Rate = parser.Value(u"rate"_s).trimmed().replace(u'.', u',');
        static const QRegularExpression rate(u"^[0-9]+(,[0-9]*)?$"_s);
        if (!rate.match(request.Rate).hasMatch())
            throw TCliUsageError(u"Stawka PTU to liczba procent, np. 23 lub 5,5, a nie „%1”."_s.arg(
                parser.Value(u"rate"_s)));
    }
    request.ShowReceipts = parser.IsSet(u"receipts"_s);

    TDF_Params &params = context.Params();
    const TCliMedium medium =
        SelectMedium(context.ReportsDirectory(parser), parser, {params.SearchCashReg(), params.SearchDiskNo()});
    TDiskLabelList labels;
    LoadMediumLabels(medium, labels);
    request.MediumFolder = medium.Folder;
    request.MediumText = medium.MediumText;
    request.Labels = &labels;

    const TMediumContents contents = ScanContents(medium.Folder);
    const TReportPeriod given = ReadPeriod(parser, TPeriodChoices::OpenDates).value_or(TReportPeriod{});
    if (contents.IsEmpty() && !(given.From.isValid() && given.To.isValid()))
        throw TAppError(NoReportsText);
    request.Period = PeriodOfDates(given.From.isValid() ? given.From : contents.DateFrom,
                                   given.To.isValid() ? given.To : contents.DateTo);

    // Result lines go out after each file; receipts wait in a spool, taken from the file while it
    // is loaded, since they are printed in the order of the receipt list.
    TSearchOutput out;
    out.KeepNewReceipts = request.ShowReceipts;
    out.CollectNewPrintouts = request.ShowReceipts;
    request.ShowFirstReceipt = false;
    TCliLines lines(context, parser);
    TReceiptSpool spool;
    TCliProgress progress(context.Err(), context.ShowProgress(lines.Streams()), u"Raporty"_s);
    const QString caption =
        RunSalesSearch(request, out, progress.Fn(), [&](const QString &, const TReportText &, TSearchOutput &o) {
            // The spool holds the list: the search's own copy of it would grow with every file.
            spool.Keep(std::exchange(o.NewReceipts, {}), o.NewPrintouts);
            o.Receipts.clear();
            if (!o.ReceiptListShown) {
                for (const QString &line : o.TakeResult())
                    lines.Add(line);
            }
        });
    progress.Finish();
    if (out.ReceiptListShown && spool.Count() > 0) {
        for (const QString &line : std::as_const(out.Title))
            lines.Add(line);
        // Printed text goes out as it is; only a PDF needs the receipts as lines.
        if (lines.Streams())
            spool.EmitAll([&context](QByteArrayView bytes) { context.WriteUtf8(bytes); });
        else
            spool.EmitAll([&lines](QByteArrayView bytes) { lines.AddUtf8(bytes); });
    } else {
        for (const QString &line : std::as_const(out.Result))
            lines.Add(line);
    }
    lines.Finish(false, caption.isEmpty() ? u"Wyszukiwanie sprzedaży"_s : caption);
    return ExitOk;
}
