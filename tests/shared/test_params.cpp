/*
 * Checks TDF_Params, the settings both programs share. Each object reads every value, and its
 * first argument, sarvik, decides which group WriteParams writes. The store comes through
 * TParamsEnvironment: a factory of settings objects, a clock for the date defaults, and the
 * program and data folders for the folder defaults. The fixture builds this environment for an INI
 * file or for a typed file that keeps each value's type. The tests cover defaults, stored text
 * forms, type errors, key spelling, the exact file written, the order of reads and writes, failed
 * writes, the frame key and the choice of the default store.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "shared/AppError.h"
#include "shared/Clock.h"
#include "shared/TDF_Params_class.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A store that keeps each value's type, as the registry does (a number stays a number, text stays
// text), so the type rules can be seen; an INI file holds text only.
bool ReadTyped(QIODevice &device, QSettings::SettingsMap &map)
{
    // Reads the whole map in one QDataStream pass; returning false on any stream error makes
    // QSettings report a format error.
    QDataStream in(&device);
    in >> map;
    return in.status() == QDataStream::Ok;
}

bool WriteTyped(QIODevice &device, const QSettings::SettingsMap &map)
{
    QDataStream out(&device);
    out << map;
    return out.status() == QDataStream::Ok;
}

QSettings::Format TypedFormat()
{
    // Registered only once, in a function-local static, because each registerFormat call adds
    // another format; files use the extension "typed".
    static const QSettings::Format format = QSettings::registerFormat(u"typed"_s, ReadTyped, WriteTyped);
    return format;
}

class ParamsTest : public ::testing::Test
{
protected:
    QString IniPath() const { return fDir.filePath(u"settings.ini"_s); }
    QString TypedPath() const { return fDir.filePath(u"settings.typed"_s); }

    // The factory keeps path and format by value and opens a new QSettings on each call. The clock
    // is the fixture's own, so fClock.Set before building an object changes that object's date
    // defaults.
    TParamsEnvironment Env(const QString &path, QSettings::Format format = QSettings::IniFormat)
    {
        return {[path, format] { return std::make_unique<QSettings>(path, format); }, &fClock,
                fExeDir, fDataDir};
    }
    TDF_Params Ini(bool sarvik) { return TDF_Params(sarvik, Env(IniPath())); }
    TDF_Params Typed(bool sarvik)
    {
        return TDF_Params(sarvik, Env(TypedPath(), TypedFormat()));
    }

    void WriteIni(const QByteArray &text) { TestSupport::WriteFile(IniPath(), text); }
    // The file as written, with the line ends of every system read as "\n".
    QByteArray IniText() const { return TestSupport::ReadFile(IniPath()).replace("\r\n", "\n"); }
    // Opens a fresh QSettings, so the value is what was last written to the file, not what an
    // object holds.
    QVariant TypedValue(const QString &key)
    {
        return QSettings(TypedPath(), TypedFormat()).value(key);
    }
    // The temporary QSettings is destroyed at the end of the statement, which writes the value out
    // before the object under test opens the file.
    void SetTyped(const QString &key, const QVariant &value)
    {
        QSettings(TypedPath(), TypedFormat()).setValue(key, value);
    }

    QTemporaryDir fDir;
    TFixedClock fClock{QDateTime(QDate(2024, 2, 15), QTime(10, 30))};
    // Kept in native form, because the defaults are compared with the separator appended.
    QString fExeDir = QDir::toNativeSeparators(u"/opt/pelvaro/bin"_s);
    QString fDataDir = QDir::toNativeSeparators(u"/home/kasia/.local/share/Maltorvia/Pelvaro"_s);
    const QString fSep = QDir::separator();
};

// With nothing stored, both groups read the same defaults. The archive and reports folders are the
// program's folder on Windows and the data folder elsewhere, with the separator appended. The disk
// number is -1, the report mode is 2, and the date ranges span the clock's month: 1 to 29 February
// 2024, since 2024 is a leap year.
TEST_F(ParamsTest, EmptyStoreGivesEveryDefault)
{
    for (const bool sarvik : {true, false}) {
        const TDF_Params p = Ini(sarvik);
#ifdef Q_OS_WIN
        EXPECT_EQ(p.ArchiveDirectory(), fExeDir + fSep);
        EXPECT_EQ(p.ReportsDirectory(), fExeDir + fSep);
#else
        // A new user's archive is kept, and looked for, in their own data folder, not beside the program.
        EXPECT_EQ(p.ArchiveDirectory(), fDataDir + fSep);
        EXPECT_EQ(p.ReportsDirectory(), fDataDir + fSep);
#endif
        EXPECT_EQ(p.DefaultReportsDirectory(), p.ReportsDirectory());
        EXPECT_EQ(p.FreeDiskSpace(), 10);
        EXPECT_EQ(p.ComPort(), u""_s);
        EXPECT_EQ(p.CurrentDiskNumber(), -1);
        EXPECT_FALSE(p.PartReportSendMode());
        EXPECT_EQ(p.ReportType(), 0);
        EXPECT_EQ(p.ReportMode(), 2);
        EXPECT_EQ(p.ReportFrom(), QDate(2024, 2, 1));
        EXPECT_EQ(p.ReportTo(), QDate(2024, 2, 29));
        EXPECT_EQ(p.SearchFrom(), QDate(2024, 2, 1));
        EXPECT_EQ(p.SearchTo(), QDate(2024, 2, 29));
        EXPECT_EQ(p.SearchPTU(), u"23"_s);
        EXPECT_EQ(p.SearchStPTU(), u"A"_s);
        EXPECT_EQ(p.SearchBy(), 0);
        EXPECT_FALSE(p.SearchShowParagon());
    }
}

// The date defaults as the reports program stores them.
struct MonthCase { const char *name; QDate today; const char *from, *to; };
// Lets gtest print a case by its first date instead of its bytes.
void PrintTo(const MonthCase &c, std::ostream *os) { *os << c.from; }
class ParamsMonthTest : public ParamsTest, public ::testing::WithParamInterface<MonthCase> {};

TEST_P(ParamsMonthTest, DateDefaultsSpanTheCurrentMonth)
{
    // At 23:59 the clock is still on the given day. Nothing is stored, so WriteParams writes the
    // defaults, as dd-mm-yyyy, under both the period-report keys and the search keys.
    fClock.Set(QDateTime(GetParam().today, QTime(23, 59)));
    TDF_Params p = Ini(false);
    p.WriteParams();
    const QSettings ini(IniPath(), QSettings::IniFormat);
    EXPECT_EQ(ini.value(u"Options/Peroid reports/Date from"_s).toString(), QString::fromLatin1(GetParam().from));
    EXPECT_EQ(ini.value(u"Options/Peroid reports/Date to"_s).toString(), QString::fromLatin1(GetParam().to));
    EXPECT_EQ(ini.value(u"Options/Search sales/Date from"_s).toString(), QString::fromLatin1(GetParam().from));
    EXPECT_EQ(ini.value(u"Options/Search sales/Date to"_s).toString(), QString::fromLatin1(GetParam().to));
}

// 1900 is a century year not divisible by 400, so February has 28 days; 2000 is divisible by 400,
// so it has 29.
INSTANTIATE_TEST_SUITE_P(
    Months, ParamsMonthTest,
    ::testing::Values(MonthCase{"LeapFebruary", QDate(2024, 2, 15), "01-02-2024", "29-02-2024"},
                      MonthCase{"CommonFebruary", QDate(2023, 2, 15), "01-02-2023", "28-02-2023"},
                      MonthCase{"LeapCentury", QDate(2000, 2, 1), "01-02-2000", "29-02-2000"},
                      MonthCase{"CommonCentury", QDate(1900, 2, 28), "01-02-1900", "28-02-1900"},
                      MonthCase{"YearsLastDay", QDate(2025, 12, 31), "01-12-2025", "31-12-2025"},
                      MonthCase{"ThirtyDays", QDate(2025, 4, 30), "01-04-2025", "30-04-2025"}),
    [](const auto &info) { return std::string(info.param.name); });

// The screens get dates; the store keeps "dd-mm-yyyy", and a text that is no such date stays as
// the user wrote it until a screen sets the date.
TEST_F(ParamsTest, DatesAreDatesStoredAsDayMonthYear)
{
    // In the INI file, %20 stands for a blank and a backslash joins a sub-section to its key. Only
    // "05-03-2024" reads as a date. The ISO text and 31 February read as invalid dates, yet
    // WriteParams writes their text back unchanged until a setter gives a date.
    WriteIni("[Options]\nPeroid%20reports\\Date%20from=05-03-2024\nPeroid%20reports\\Date%20to=2024-03-31\n"
             "Search%20sales\\Date%20from=31-02-2024\n");
    TDF_Params p = Ini(false);
    EXPECT_EQ(p.ReportFrom(), QDate(2024, 3, 5));
    EXPECT_FALSE(p.ReportTo().isValid());
    EXPECT_FALSE(p.SearchFrom().isValid());
    p.WriteParams();
    const QByteArray kept = IniText();
    EXPECT_TRUE(kept.contains("Peroid%20reports\\Date%20to=2024-03-31\n")) << kept.constData();
    EXPECT_TRUE(kept.contains("Search%20sales\\Date%20from=31-02-2024\n")) << kept.constData();

    p.SetReportTo(QDate(2024, 4, 9));
    p.SetSearchFrom(QDate(2024, 12, 1));
    p.WriteParams();
    const TDF_Params again = Ini(false);
    EXPECT_EQ(again.ReportTo(), QDate(2024, 4, 9));
    EXPECT_EQ(again.SearchFrom(), QDate(2024, 12, 1));
    const QByteArray set = IniText();
    EXPECT_TRUE(set.contains("Peroid%20reports\\Date%20to=09-04-2024\n")) << set.constData();
    EXPECT_TRUE(set.contains("Search%20sales\\Date%20from=01-12-2024\n")) << set.constData();
}

// In the expected folders "|" stands for the separator the reader appends.
struct FolderCase { const char *name, *ini, *archives, *reports; };
void PrintTo(const FolderCase &c, std::ostream *os) { *os << c.archives << ' ' << c.reports; }
class ParamsFolderTest : public ParamsTest, public ::testing::WithParamInterface<FolderCase> {};

QString Expected(const char *folder)
{
    // '|' becomes '/' and then the native separator: "/srv/arch|" gives "/srv/arch/", or
    // "\srv\arch\" on Windows.
    return QDir::toNativeSeparators(QString::fromUtf8(folder).replace(u'|', u'/'));
}

// DefaultReportsDirectory gives the stored archive folder even when Reports has a value of its
// own, as in ReportsOfItsOwn.
TEST_P(ParamsFolderTest, FoldersEndWithSeparatorAndReportsFallBackToArchives)
{
    WriteIni(QByteArray("[Directories]\n") + GetParam().ini);
    const TDF_Params p = Ini(false);
    EXPECT_EQ(p.ArchiveDirectory(), Expected(GetParam().archives));
    EXPECT_EQ(p.ReportsDirectory(), Expected(GetParam().reports));
    EXPECT_EQ(p.DefaultReportsDirectory(), Expected(GetParam().archives)) << "the archiver's stored folder";
}

// An empty Reports counts as missing and falls back to Archives. Commas and blanks stay part of
// the folder, and quotes around a value are removed.
INSTANTIATE_TEST_SUITE_P(
    Folders, ParamsFolderTest,
    ::testing::Values(FolderCase{"SeparatorAppended", "Archives=/srv/arch\n", "/srv/arch|", "/srv/arch|"},
                      FolderCase{"SeparatorKept", "Archives=/srv/arch/\n", "/srv/arch/", "/srv/arch/"},
                      FolderCase{"EmptyReportsIsMissing", "Archives=/srv/arch\nReports=\n", "/srv/arch|",
                                 "/srv/arch|"},
                      FolderCase{"ReportsOfItsOwn", "Archives=/srv/arch\nReports=/mnt/r\n", "/srv/arch|",
                                 "/mnt/r|"},
                      // Written by hand: QSettings alone would read these as lists.
                      FolderCase{"CommaAndBlank", "Archives=/srv/arch, 2024\n", "/srv/arch, 2024|",
                                 "/srv/arch, 2024|"},
                      FolderCase{"QuotedAndBareCommas", "Archives=\"/srv/a,b\"\nReports=/mnt/x ,y,z\n",
                                 "/srv/a,b|", "/mnt/x ,y,z|"}),
    [](const auto &info) { return std::string(info.param.name); });

// How a number or a flag stored as text by hand reads: one value of one section per row.
struct TextFormCase
{
    const char *name;
    const char *ini;
    int (*read)(const TDF_Params &);
    int expected;
};
void PrintTo(const TextFormCase &c, std::ostream *os) { *os << c.ini; }
class ParamsTextFormTest : public ParamsTest, public ::testing::WithParamInterface<TextFormCase> {};

template <auto Getter>
int Read(const TDF_Params &p)
{
    // Calls the getter through its member pointer and converts the result to int, so bool and int
    // getters fit the one function-pointer field.
    return int((p.*Getter)());
}

TEST_P(ParamsTextFormTest, NumbersAndFlagsStoredAsText)
{
    WriteIni(GetParam().ini);
    EXPECT_EQ(GetParam().read(Ini(true)), GetParam().expected);
}

// A number is read only when the whole text is a decimal integer, sign included ("-3"). Letters,
// fractions and lists fall back to the default, so "1.5" gives mode 2, not 1. A flag is true for
// any non-zero number, and a word such as "yes" gives the default, false.
INSTANTIATE_TEST_SUITE_P(
    TextForms, ParamsTextFormTest,
    ::testing::Values(
        TextFormCase{"DecimalText", "[Current%20cash%20register]\nDisk%20number=7\n",
                     Read<&TDF_Params::CurrentDiskNumber>, 7},
        TextFormCase{"NonZeroIsTrue", "[Current%20cash%20register]\nPart%20report%20send%20mode=5\n",
                     Read<&TDF_Params::PartReportSendMode>, 1},
        TextFormCase{"LeadingLetterIsDefault", "[Options]\nMinimal%20free%20disk%20space=x7\n",
                     Read<&TDF_Params::FreeDiskSpace>, 10},
        TextFormCase{"Negative", "[Options]\nPeroid%20reports\\Type=-3\n", Read<&TDF_Params::ReportType>, -3},
        TextFormCase{"FractionIsDefault", "[Options]\nPeroid%20reports\\Mode=2.5\n",
                     Read<&TDF_Params::ReportMode>, 2},
        TextFormCase{"FractionIsNotCut", "[Options]\nPeroid%20reports\\Mode=1.5\n",
                     Read<&TDF_Params::ReportMode>, 2},
        TextFormCase{"WordIsDefaultFlag", "[Options]\nPeroid%20reports\\New%20page=yes\n",
                     Read<&TDF_Params::ReportNewPage>, 0},
        TextFormCase{"ListIsDefault", "[Options]\nSearch%20sales\\Search%20by=1,2\n",
                     Read<&TDF_Params::SearchBy>, 0},
        TextFormCase{"ZeroIsFalse", "[Options]\nSearch%20sales\\Show%20paragon=0\n",
                     Read<&TDF_Params::SearchShowParagon>, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// In the typed store the disk number is the text "7" and still reads as 7. When written back, it
// stays text ("8") and the free space stays a number (30). The flag, stored as the number 1, comes
// back as the text "1". Type belongs to the other group, so it is not written here.
TEST_F(ParamsTest, RegistryTypesReadAndKeepTheirForm)
{
    SetTyped(u"Current cash register/Disk number"_s, u"7"_s);
    SetTyped(u"Options/Minimal free disk space"_s, 25);
    SetTyped(u"Current cash register/Part report send mode"_s, 1);
    TDF_Params p = Typed(true);
    EXPECT_EQ(p.CurrentDiskNumber(), 7);
    EXPECT_EQ(p.FreeDiskSpace(), 25);
    EXPECT_TRUE(p.PartReportSendMode());

    p.SetCurrentDiskNumber(8);
    p.SetFreeDiskSpace(30);
    p.WriteParams();
    EXPECT_EQ(TypedValue(u"Current cash register/Disk number"_s), QVariant(u"8"_s));
    EXPECT_EQ(TypedValue(u"Options/Minimal free disk space"_s), QVariant(30));
    EXPECT_EQ(TypedValue(u"Current cash register/Part report send mode"_s), QVariant(u"1"_s));
    EXPECT_EQ(TypedValue(u"Options/Peroid reports/Type"_s), QVariant());
}

// Values are read in a fixed order (see ParamsOrder), and the COM port, now stored as a number,
// stops the read. ReadParams throws after taking the new archive folder, which is read before the
// port, and keeps the old port and disk number. The constructor throws as well. The constructor
// with an error string does not throw: it returns the message and leaves the values after the bad
// one at their defaults.
TEST_F(ParamsTest, ForeignTypeFailsReadAndKeepsLaterValues)
{
    SetTyped(u"Directories/Archives"_s, u"/first"_s);
    SetTyped(u"Options/COM Port"_s, u"COM1"_s);
    SetTyped(u"Current cash register/Disk number"_s, 4);
    TDF_Params p = Typed(true);
    ASSERT_EQ(p.ComPort(), u"COM1"_s);

    SetTyped(u"Directories/Archives"_s, u"/second"_s);
    SetTyped(u"Options/COM Port"_s, 3);
    SetTyped(u"Current cash register/Disk number"_s, 5);
    EXPECT_THROW(p.ReadParams(), TAppError);
    EXPECT_EQ(p.ArchiveDirectory(), QDir::toNativeSeparators(u"/second/"_s));
    EXPECT_EQ(p.ComPort(), u"COM1"_s);
    EXPECT_EQ(p.CurrentDiskNumber(), 4);
    EXPECT_THROW(Typed(false), TAppError);

    // A window that must come up anyway gets the message, the values before the bad one and
    // the defaults after it.
    QString error;
    const TDF_Params q(true, Env(TypedPath(), TypedFormat()), error);
    EXPECT_EQ(error, u"Ustawienie „COM port” w sekcji „Options” ma niedozwolony typ danych."_s);
    EXPECT_EQ(q.ArchiveDirectory(), QDir::toNativeSeparators(u"/second/"_s));
    EXPECT_EQ(q.CurrentDiskNumber(), -1);
    EXPECT_EQ(q.FreeDiskSpace(), 10);
    EXPECT_EQ(q.ReportMode(), 2);
}

TEST_F(ParamsTest, ComPortIsOneValueWhateverTheCase)
{
    // The stored key is spelled "COM port". After the write, the Options section still has only
    // one key that matches it in any case, and another object reads the new value from it.
    WriteIni("[Options]\nCOM%20port=COM3\n");
    TDF_Params p = Ini(true);
    EXPECT_EQ(p.ComPort(), u"COM3"_s);
    p.SetComPort(u"COM5"_s);
    p.WriteParams();

    QSettings ini(IniPath(), QSettings::IniFormat);
    ini.beginGroup(u"Options"_s);
    EXPECT_EQ(ini.childKeys().filter(u"com port"_s, Qt::CaseInsensitive).size(), 1);
    EXPECT_EQ(Ini(false).ComPort(), u"COM5"_s);
}

// Each object sets only values of its own group, yet holds the other group's values as they were
// read when it was built. Writing in the order archiver, reports, archiver must leave the reports
// values in place, so each write touches its own group only. Flags are stored as the text "1" or
// "0", and the frame key is not written.
TEST_F(ParamsTest, EachProgramWritesOnlyItsGroup)
{
    TDF_Params archiver = Ini(true);
    TDF_Params reports = Ini(false);
    archiver.SetArchiveDirectory(u"/arch/"_s);
    archiver.SetCurrentDiskNumber(12);
    archiver.SetPartReportSendMode(true);
    reports.SetReportsDirectory(u"/rep/"_s);
    reports.SetSearchStock(u"Mleko, 2%"_s);
    reports.SetReportNewPage(true);
    // Each object still holds the other's stale values; writing must not put them back.
    archiver.WriteParams();
    reports.WriteParams();
    archiver.SetCurrentDiskNumber(13);
    archiver.WriteParams();

    const TDF_Params fresh = Ini(true);
    EXPECT_EQ(fresh.ArchiveDirectory(), QDir::toNativeSeparators(u"/arch/"_s));
    EXPECT_EQ(fresh.CurrentDiskNumber(), 13);
    EXPECT_TRUE(fresh.PartReportSendMode());
    EXPECT_EQ(fresh.ReportsDirectory(), QDir::toNativeSeparators(u"/rep/"_s));
    EXPECT_EQ(fresh.SearchStock(), u"Mleko, 2%"_s);
    EXPECT_TRUE(fresh.ReportNewPage());

    const QSettings ini(IniPath(), QSettings::IniFormat);
    EXPECT_EQ(ini.value(u"Options/Peroid reports/New page"_s), QVariant(u"1"_s));
    EXPECT_EQ(ini.value(u"Options/Search sales/Show paragon"_s), QVariant(u"0"_s));
    EXPECT_FALSE(ini.contains(u"Options/Frame key"_s));
}

// The file both programs leave behind, byte for byte: sections, spellings, order and forms.
TEST_F(ParamsTest, BothGroupsLeaveTheFileAsAlwaysWritten)
{
    TDF_Params archiver = Ini(true);
    archiver.SetArchiveDirectory(u"/arch/"_s);
    archiver.SetComPort(u"/dev/ttyUSB0"_s);
    archiver.SetFreeDiskSpace(25);
    archiver.SetCurrentCashRegister(u"ABC 12345678"_s);
    archiver.SetCurrentDiskDirectory(u"/arch/ABC_12345678.001/"_s);
    archiver.SetCurrentDiskNumber(1);
    archiver.SetCurrentReportFile(u"/arch/ABC_12345678.001/0007.txt"_s);
    archiver.SetPartReportSendMode(true);
    archiver.WriteParams();
    TDF_Params reports = Ini(false);
    reports.SetReportsDirectory(u"/rep/"_s);
    reports.SetReportType(1);
    reports.SetReportCashReg(u"ABC 12345678"_s);
    reports.SetReportDiskNo(u"001"_s);
    reports.SetReportNewPage(true);
    reports.SetReportMonth(u"luty 2024"_s);
    reports.SetSearchPTU(u"8"_s);
    reports.SetSearchBy(3);
    reports.SetSearchStock(u"Mleko, 2%"_s);
    reports.SetSearchByCashName(true);
    reports.WriteParams();

    // QSettings sorts sections and keys, writes a blank in a key as %20 and a sub-section as '\',
    // and quotes a value that holds a comma. The date lines come from the clock's month. The
    // archiver writes "COM Port" though it reads "COM port".
    const std::string expected(
        "[Current%20cash%20register]\n"
        "Cash%20register=ABC 12345678\n"
        "Disk%20directory=/arch/ABC_12345678.001/\n"
        "Disk%20number=1\n"
        "Part%20report%20send%20mode=1\n"
        "Report%20file=/arch/ABC_12345678.001/0007.txt\n"
        "\n"
        "[Directories]\n"
        "Archives=/arch/\n"
        "Reports=/rep/\n"
        "\n"
        "[Options]\n"
        "COM%20Port=/dev/ttyUSB0\n"
        "Minimal%20free%20disk%20space=25\n"
        "Peroid%20reports\\Cash%20register=ABC 12345678\n"
        "Peroid%20reports\\Date%20from=01-02-2024\n"
        "Peroid%20reports\\Date%20to=29-02-2024\n"
        "Peroid%20reports\\Disk=001\n"
        "Peroid%20reports\\Mode=2\n"
        "Peroid%20reports\\Month=luty 2024\n"
        "Peroid%20reports\\New%20page=1\n"
        "Peroid%20reports\\Type=1\n"
        "Search%20sales\\By%20cash%20register%20name=1\n"
        "Search%20sales\\Cash%20register=\n"
        "Search%20sales\\Date%20from=01-02-2024\n"
        "Search%20sales\\Date%20to=29-02-2024\n"
        "Search%20sales\\Disk=\n"
        "Search%20sales\\New%20page=0\n"
        "Search%20sales\\PTU=8\n"
        "Search%20sales\\PTU%20symbol=A\n"
        "Search%20sales\\Search%20by=3\n"
        "Search%20sales\\Show%20paragon=0\n"
        "Search%20sales\\Stock%20name=\"Mleko, 2%\"\n");
#ifdef Q_OS_WIN
    // Windows keeps the settings in the registry, where values have no order, and Qt writes an INI
    // file there in the order the values were set: the same lines, in another order.
    const auto lines = [](const QByteArray &text) {
        QList<QByteArray> all = text.split('\n');
        std::sort(all.begin(), all.end());
        return all;
    };
    EXPECT_EQ(lines(IniText()), lines(QByteArray::fromStdString(expected)));
#else
    EXPECT_EQ(IniText().toStdString(), expected);
#endif
}

// Records what the settings ask of their store, in order.
class TRecordingStore final : public ISettingsStore
{
public:
    explicit TRecordingStore(QStringList &log) : fLog(log) {}
    // Every read returns an empty value, so every setting takes its default, and the writes logged
    // afterwards are those defaults.
    QVariant Value(const QString &key) const override
    {
        fLog << u"read "_s + key;
        return {};
    }
    void SetValue(const QString &key, const QVariant &value) override
    {
        fLog << u"write "_s + key + u'=' + value.toString();
    }
    QStringList ChildKeys(const QString &) const override { return {}; }
    bool IsWritable() const override { return true; }
    QSettings::Status Commit() override { return QSettings::NoError; }
    QString Name() const override { return u"log"_s; }

private:
    // The log belongs to the test and must outlive every store made from it.
    QStringList &fLog;
};

// Entries of the log that start with what, a value asked twice in a row counted once.
QStringList Entries(const QStringList &log, QStringView what)
{
    // Keeps the entries that start with what, without that prefix, and drops one equal to the last
    // entry kept. For "read A", "write X", "read A", "read B" with what = "read ", the result is
    // A, B: the write in between does not count as a break.
    QStringList out;
    for (const QString &entry : log) {
        if (entry.startsWith(what) && (out.isEmpty() || out.last() != entry.mid(what.size())))
            out << entry.mid(what.size());
    }
    return out;
}

// The registry sees the values one by one: each program reads every value and writes its own
// group in the order the programs have always used.
TEST(ParamsOrder, EveryValueReadAndEachGroupWrittenInItsOrder)
{
    const TFixedClock clock(QDateTime(QDate(2024, 2, 15), QTime(10, 30)));
    QStringList log;
    // Each call of the factory gives a new store that writes to the same log.
    const TParamsEnvironment env{[&log]() -> TOpenSettings { return std::make_unique<TRecordingStore>(log); },
                                 &clock, u"opt"_s, u"data"_s};
    const QString sep = QDir::separator();
#ifdef Q_OS_WIN
    const QString reportsFolder = u"opt"_s + sep;
#else
    const QString reportsFolder = u"data"_s + sep;
#endif
    // Both groups read every value in this order, the frame key first.
    const QStringList reads{
        u"Options/Frame key"_s, u"Directories/Archives"_s, u"Directories/Reports"_s, u"Options/COM port"_s,
        u"Options/Minimal free disk space"_s, u"Current cash register/Cash register"_s,
        u"Current cash register/Disk directory"_s, u"Current cash register/Disk number"_s,
        u"Current cash register/Report file"_s, u"Current cash register/Part report send mode"_s,
        u"Options/Peroid reports/Type"_s, u"Options/Peroid reports/Mode"_s,
        u"Options/Peroid reports/Cash register"_s, u"Options/Peroid reports/Disk"_s,
        u"Options/Peroid reports/Date from"_s, u"Options/Peroid reports/Date to"_s,
        u"Options/Peroid reports/New page"_s, u"Options/Peroid reports/Month"_s,
        u"Options/Search sales/Cash register"_s, u"Options/Search sales/Disk"_s,
        u"Options/Search sales/Date from"_s, u"Options/Search sales/Date to"_s,
        u"Options/Search sales/New page"_s, u"Options/Search sales/PTU"_s, u"Options/Search sales/PTU symbol"_s,
        u"Options/Search sales/Search by"_s, u"Options/Search sales/Stock name"_s,
        u"Options/Search sales/By cash register name"_s, u"Options/Search sales/Show paragon"_s};
    const QStringList archiverWrites{
        // The archive and the reports share their default folder: the program's on Windows, the data folder elsewhere.
        u"Directories/Archives="_s + reportsFolder, u"Options/COM Port="_s, u"Options/Minimal free disk space=10"_s,
        u"Current cash register/Cash register="_s, u"Current cash register/Disk directory="_s,
        u"Current cash register/Disk number=-1"_s, u"Current cash register/Report file="_s,
        u"Current cash register/Part report send mode=0"_s};
    const QStringList reportsWrites{
        u"Directories/Reports="_s + reportsFolder, u"Options/Peroid reports/Type=0"_s, u"Options/Peroid reports/Mode=2"_s,
        u"Options/Peroid reports/Cash register="_s, u"Options/Peroid reports/Disk="_s,
        u"Options/Peroid reports/Date from=01-02-2024"_s, u"Options/Peroid reports/Date to=29-02-2024"_s,
        u"Options/Peroid reports/New page=0"_s, u"Options/Peroid reports/Month="_s,
        u"Options/Search sales/Cash register="_s, u"Options/Search sales/Disk="_s,
        u"Options/Search sales/Date from=01-02-2024"_s, u"Options/Search sales/Date to=29-02-2024"_s,
        u"Options/Search sales/New page=0"_s, u"Options/Search sales/PTU=23"_s,
        u"Options/Search sales/PTU symbol=A"_s, u"Options/Search sales/Search by=0"_s,
        u"Options/Search sales/Stock name="_s, u"Options/Search sales/By cash register name=0"_s,
        u"Options/Search sales/Show paragon=0"_s};
    // The log is cleared after the object is built, so the reads and the writes are compared
    // separately.
    for (const bool sarvik : {true, false}) {
        log.clear();
        TDF_Params p(sarvik, env);
        EXPECT_EQ(Entries(log, u"read "), reads);
        log.clear();
        p.WriteParams();
        EXPECT_EQ(Entries(log, u"write "), sarvik ? archiverWrites : reportsWrites);
    }
}

// The settings file would sit below a plain file, so it cannot be created and WriteParams throws.
// The message quotes the first value of the writing group, Archives or Reports, matching the order
// of writes checked in ParamsOrder.
TEST_F(ParamsTest, FailedWriteNamesTheValueOfItsGroup)
{
    // A store below a plain file can never be created, whoever runs the test.
    TestSupport::WriteFile(fDir.filePath(u"plain"_s), "x");
    const QString path = fDir.filePath(u"plain/settings.ini"_s);
    for (const auto &[sarvik, name] : {std::pair{true, u"Archives"_s}, std::pair{false, u"Reports"_s}}) {
        TDF_Params p(sarvik, Env(path));
        try {
            p.WriteParams();
            ADD_FAILURE() << "no error";
        } catch (const TAppError &e) {
            EXPECT_TRUE(e.Message().contains(u"„"_s + name + u"”"_s)) << e.Message().toStdString();
        }
    }
}

struct KeyCase { const char *name; const char *ini; const char *key; const char *errorPart; };
// Prints "valid" or the expected error part, so a key never appears in the test output.
void PrintTo(const KeyCase &c, std::ostream *os) { *os << (*c.key ? "valid" : c.errorPart); }
class ParamsFrameKeyTest : public ParamsTest, public ::testing::WithParamInterface<KeyCase> {};

// The key must be exactly 16 printable ASCII characters: "Secret012345678" has 15 and
// "Secret0123456789AB" has 18, and "\t" in the INI file is read as a tab. The error is empty
// exactly when a key is given, and it must not repeat the key's text. The key's name matches in
// any case, and commas stay part of the key.
TEST_P(ParamsFrameKeyTest, FrameKeyIsSixteenPrintableAsciiCharacters)
{
    WriteIni(QByteArray("[Options]\n") + GetParam().ini);
    const TDF_Params p = Ini(true);
    EXPECT_EQ(p.FrameKey(), QByteArray(GetParam().key));
    const QString error = p.FrameKeyError();
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().errorPart))) << error.toStdString();
    EXPECT_EQ(error.isEmpty(), !p.FrameKey().isEmpty());
    EXPECT_FALSE(error.contains(u"Secret"_s));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ParamsFrameKeyTest,
    ::testing::Values(KeyCase{"Missing", "", "", "Brak"},
                      KeyCase{"Empty", "Frame%20key=\n", "", "Brak"},
                      KeyCase{"TooShort", "Frame%20key=Secret012345678\n", "", "15 znaków"},
                      KeyCase{"TooLong", "Frame%20key=Secret0123456789AB\n", "", "18 znaków"},
                      KeyCase{"ControlCharacter", "Frame%20key=Secret012345678\\t\n", "", "ASCII"},
                      KeyCase{"PolishLetter", "Frame%20key=Secret012345678ą\n", "", "ASCII"},
                      KeyCase{"NameInAnyCase", "frame%20KEY=Q7m!x2Lr9#Tb4zWe\n", "Q7m!x2Lr9#Tb4zWe", ""},
                      KeyCase{"CommasAndBlank", "Frame%20key=Ab,cd efGh12,345\n", "Ab,cd efGh12,345", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// Neither group writes the frame key, so its line is still there after both WriteParams calls.
TEST_F(ParamsTest, FrameKeyIsNeverWritten)
{
    WriteIni("[Options]\nFrame%20key=Q7m!x2Lr9#Tb4zWe\n");
    TDF_Params p = Ini(true);
    ASSERT_EQ(p.FrameKey(), QByteArray("Q7m!x2Lr9#Tb4zWe"));
    p.SetComPort(u"COM2"_s);
    p.WriteParams();
    Ini(false).WriteParams();
    EXPECT_TRUE(IniText().contains("Frame%20key=Q7m!x2Lr9#Tb4zWe\n"));
}

#ifndef Q_OS_WIN
TEST(DefaultSettings, IniFileFromVariableElsePerUserConfiguration)
{
    QTemporaryDir dir;
    // Puts back the saved value or, when the variable was unset, unsets it again; the optional
    // tells an unset variable apart from one set to empty.
    const auto restore = [](const char *name, std::optional<QByteArray> value) {
        value ? qputenv(name, *value) : qunsetenv(name);
    };
    const auto saved = [](const char *name) {
        return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    };
    const auto savedSettings = saved("PELVARO_SETTINGS");
    const auto savedConfig = saved("XDG_CONFIG_HOME");
    const QString named = dir.filePath(u"named.ini"_s);
    qputenv("PELVARO_SETTINGS", named.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    // With the settings variable set, its file is used; without it, the per-user file under
    // XDG_CONFIG_HOME is used. Both variables are restored before the checks.
    const QString fromVariable = OpenDefaultSettings()->fileName();
    qunsetenv("PELVARO_SETTINGS");
    const QString perUser = OpenDefaultSettings()->fileName();
    restore("PELVARO_SETTINGS", savedSettings);
    restore("XDG_CONFIG_HOME", savedConfig);

    EXPECT_EQ(fromVariable, named);
    EXPECT_EQ(perUser, dir.filePath(u"Maltorvia/Pelvaro.conf"_s));
}
#else
// The installation's key unless PELVARO_SETTINGS names a key or a file: a test's own key is
// written and read back, and the installation's key is only named, never opened.
TEST(DefaultSettings, RegistryKeyFromVariableElseTheInstallationsKey)
{
    const std::optional<QByteArray> saved =
        qEnvironmentVariableIsSet("PELVARO_SETTINGS") ? std::optional(qgetenv("PELVARO_SETTINGS")) : std::nullopt;
    const TestSupport::TScratchSettings store;
    qputenv("PELVARO_SETTINGS", store.Name().toLocal8Bit());
    TDF_Params written(true);
    written.SetComPort(u"COM7"_s);
    written.WriteParams();
    const QString comPort = TDF_Params(true).ComPort();
    const QString stored = store.Open()->value(u"Options/COM Port"_s).toString();
    qunsetenv("PELVARO_SETTINGS");
    const QString installation = DefaultSettingsName();
    saved ? qputenv("PELVARO_SETTINGS", *saved) : qunsetenv("PELVARO_SETTINGS");

    EXPECT_EQ(comPort, u"COM7"_s);
    EXPECT_EQ(stored, u"COM7"_s);
    EXPECT_EQ(installation, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Maltorvia\\Pelvaro"_s);
}
#endif

// The values live in memory: what the archiver stores is what it reads next, under the spelling
// already stored, and no file appears.
TEST(MemorySettings, StoredValuesAreReadBackUnderTheirStoredSpelling)
{
    const TFixedClock clock(QDateTime(QDate(2024, 2, 15), QTime(10, 30)));
    auto values = std::make_shared<TSettingsValues>(
        TSettingsValues{{u"Options/COM Port"_s, u"COM3"_s}, {u"Current cash register/Disk number"_s, u"7"_s},
                        {u"Options/Peroid reports/Month"_s, u"luty 2024"_s}});
    // The map is shared, so it shows what the archiver wrote and a later object reads the same
    // values. This environment gives no data folder.
    const TParamsEnvironment env{[values]() -> TOpenSettings { return std::make_unique<TMemorySettingsStore>(values); },
                                 &clock, u"/opt/pelvaro"_s};
    TDF_Params archiver(true, env);
    EXPECT_EQ(archiver.ComPort(), u"COM3"_s);
    EXPECT_EQ(archiver.CurrentDiskNumber(), 7);
    archiver.SetComPort(u"COM4"_s);
    archiver.SetCurrentDiskNumber(8);
    archiver.WriteParams();

    EXPECT_EQ(values->count(u"Options/COM port"_s), 0u) << "one value, whatever the case";
    EXPECT_EQ(values->at(u"Options/COM Port"_s), QVariant(u"COM4"_s));
    EXPECT_EQ(values->at(u"Current cash register/Disk number"_s), QVariant(u"8"_s)) << "text stays text";
    const TDF_Params reports(false, env);
    EXPECT_EQ(reports.ComPort(), u"COM4"_s);
    EXPECT_EQ(reports.ReportMonth(), u"luty 2024"_s) << "a sub-section is not a value of its parent";
}

#ifndef Q_OS_WIN
// PELVARO_SETTINGS names another file while the object lives.
class TSettingsVariable
{
public:
    // Saves the variable's value, or the fact that it was unset, and then sets it; the destructor
    // puts it back. Copying is deleted, so the restore runs only once.
    explicit TSettingsVariable(const QString &path)
        : fSaved(qEnvironmentVariableIsSet(Name) ? std::optional(qgetenv(Name)) : std::nullopt)
    {
        qputenv(Name, path.toLocal8Bit());
    }
    ~TSettingsVariable() { fSaved ? qputenv(Name, *fSaved) : qunsetenv(Name); }
    TSettingsVariable(const TSettingsVariable &) = delete;
    TSettingsVariable &operator=(const TSettingsVariable &) = delete;

private:
    static constexpr const char *Name = "PELVARO_SETTINGS";
    std::optional<QByteArray> fSaved;
};

struct UnreadableCase
{
    const char *what;
    const char *reason;       // the end of the message
};

// A settings file that exists but is no readable file stops every program at once with a message
// naming it: never a wait on a FIFO, never the defaults (which would end in "no frame key").
TEST(DefaultSettings, SettingsFileThatCannotBeReadStopsTheProgramNamingIt)
{
    QTemporaryDir dir;
    const QString key = u"[Options]\nFrame%20key=Pelvaro-Test-Key\n"_s;
    TestSupport::WriteFile(dir.filePath(u"good.conf"_s), key.toUtf8());
    const char *notAFile = "to nie jest zwykły plik (potok, urządzenie lub gniazdo)";
    const std::vector<UnreadableCase> cases{
        {"fifo", notAFile},           {"folder", "to folder, a nie plik"},
        {"device", notAFile},         {"link to a fifo", notAFile},
        {"dangling link", "dowiązanie prowadzi do pliku, którego nie ma"},
        {"unreadable", "brak prawa odczytu"},
    };
    // Each case makes its own path. "link to a fifo" becomes link_to_a_fifo.conf, linked to the
    // fifo.conf made by the first case, so the order of the cases matters. The device case uses
    // /dev/null. Both groups must fail at construction, with the path and the reason in the
    // message.
    for (const UnreadableCase &c : cases) {
        const QString what = QString::fromLatin1(c.what);
        QString path = dir.filePath(QString(what).replace(u' ', u'_') + u".conf"_s);
        const QByteArray local = path.toLocal8Bit();
        if (what == u"fifo"_s) {
            ASSERT_EQ(::mkfifo(local.constData(), 0600), 0);
        } else if (what == u"folder"_s) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else if (what == u"device"_s) {
            path = u"/dev/null"_s;
        } else if (what == u"link to a fifo"_s) {
            ASSERT_TRUE(QFile::link(dir.filePath(u"fifo.conf"_s), path));
        } else if (what == u"dangling link"_s) {
            ASSERT_TRUE(QFile::link(dir.filePath(u"gone.conf"_s), path));
        } else {
            // Permission bits do not stop root.
            if (::geteuid() == 0)
                continue;
            TestSupport::WriteFile(path, key.toUtf8());
            ASSERT_EQ(::chmod(local.constData(), 0), 0);
        }
        // Scoped to one iteration, so the previous value is back before the next case.
        const TSettingsVariable variable(path);
        for (const bool sarvik : {true, false}) {
            try {
                const TDF_Params p(sarvik);
                ADD_FAILURE() << c.what << ": read as " << p.ArchiveDirectory().toStdString();
            } catch (const TAppError &e) {
                EXPECT_EQ(e.Message().toStdString(), u"Nie można odczytać pliku ustawień „%1”: %2."_s.arg(
                                                         path, QString::fromUtf8(c.reason)).toStdString())
                    << c.what;
            }
        }
    }

    // A missing file reads as defaults; a link to a good file reads that file.
    const TSettingsVariable missing(dir.filePath(u"missing.conf"_s));
    EXPECT_TRUE(TDF_Params(true).FrameKey().isEmpty());
    ASSERT_TRUE(QFile::link(dir.filePath(u"good.conf"_s), dir.filePath(u"link.conf"_s)));
    const TSettingsVariable linked(dir.filePath(u"link.conf"_s));
    EXPECT_EQ(TDF_Params(true).FrameKey(), QByteArray("Pelvaro-Test-Key"));
}
#endif

} // namespace
