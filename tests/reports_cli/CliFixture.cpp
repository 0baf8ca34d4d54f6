/*
 * Prepares each CLI test. It builds a temporary folder holding a generated sample archive and an
 * INI settings file that points at that archive. It then runs the command-line entry point in the
 * same process, with stdout and stderr captured in memory. Run reads the settings file that SetUp
 * writes through WriteSettings.
 */
#include "CliFixture.h"

#include <QBuffer>
#include <QSettings>

#include "reports/cli/LumenoCli.h"

using namespace Qt::Literals::StringLiterals;

void CliTest::SetUp()
{
    // In-process runs write PDF with the module's code linked in, as the program does with the module.
    SetPdfWriter(LumenoCliPdfWrite);
    ASSERT_TRUE(fDir.isValid());
    TSampleArchiveOptions options;
    options.Root = Root();
    options.MediaPerPrinter = 2;
    // Eight days per medium give medium 1 reports 1 to 8 and medium 2 reports 9 to 16. The tests
    // check those numbers.
    options.DaysPerMedium = 8;
    options.ReceiptsPerDay = 3;
    options.FirstDate = QDate(2024, 1, 22);   // medium 1 runs into February, medium 2 starts in it
    options.SecondCurrency = false;
    options.FrameKey = FrameKey;
    fArchive = GenerateSampleArchive(options);
    WriteSettings(Root(), FrameKey);
}

void CliTest::WriteSettings(const QString &reportsDir, const QByteArray &frameKey) const
{
    QSettings settings(Path(u"settings.conf"_s), QSettings::IniFormat);
    // Clearing first removes any key from an earlier call, so rewriting the settings without a
    // frame key leaves no key behind.
    settings.clear();
    settings.setValue(u"Directories/Reports"_s, reportsDir);
    if (!frameKey.isEmpty())
        settings.setValue(u"Options/Frame key"_s, QString::fromLatin1(frameKey));
    settings.sync();
}

TCliRun CliTest::Run(const QStringList &args) const
{
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    TCliEnvironment env;
    const QString file = Path(u"settings.conf"_s);
    // Each open creates a fresh QSettings on the file, so settings rewritten between two runs are
    // seen by the later run.
    env.Params.Open = [file] { return std::make_unique<QSettings>(file, QSettings::IniFormat); };
    env.Params.Clock = &fClock;
    env.ShowProgress = fShowProgress;
    TCliRun run;
    run.Status = RunLumenoCli(args, out, err, env);
    // Both streams are decoded as UTF-8, so the Polish text compares exactly as written in the
    // tests.
    run.Out = QString::fromUtf8(out.data());
    run.Err = QString::fromUtf8(err.data());
    return run;
}
