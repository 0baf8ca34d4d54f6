/*
 * Builds the shared environment of the screen tests. A temporary folder holds an archive subfolder
 * and a settings INI whose reports directory points at it. A TDF_Params reads that INI on a fixed
 * clock, beside the preview window and a panel with a vertical layout for the screen. Message
 * boxes go through a TMsg override that records each one and answers confirmations from fAnswer.
 * Helpers generate printers into the archive, choose combo entries as a user would and close a
 * modal preview.
 */
#include "ScreensFixture.h"

#include <QDir>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ReceiptsPerDay = 3;

} // namespace

ScreensFixture::ScreensFixture() : fClock(QDateTime(QDate(2024, 6, 14), QTime(10, 30, 0)))
{
    QDir().mkpath(ArchiveRoot());
    const QString ini = fDir.filePath(u"settings.ini"_s);
    {
        // Scoped so the settings are written to the file before TDF_Params opens it.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(u"Directories/Reports"_s, ArchiveRoot());
    }
    TParamsEnvironment env;
    // Each open makes a fresh QSettings on the same INI, so what the screen writes can be read
    // back by StoredSettings.
    env.Open = [ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); };
    env.Clock = &fClock;
    env.ExecutableDir = fDir.path();
    fParams = std::make_unique<TDF_Params>(false, env);
    fPreview = std::make_unique<TfrmPrintPreview>();
    fPanel = std::make_unique<QWidget>();
    // The layout takes the panel as its parent, which owns it.
    new QVBoxLayout(fPanel.get());
    fPanel->resize(1100, 700);
    fBoxes = std::make_unique<TMsg::TOverride>(
        [this](TMsgKind kind, const QString &text, QMessageBox::StandardButtons) {
            fMessages.append({kind, text});
            // Only confirmations get fAnswer; every other kind gets Ok.
            return kind == TMsgKind::Confirm ? fAnswer : QMessageBox::Ok;
        });
}

ScreensFixture::~ScreensFixture() = default;

QString ScreensFixture::ArchiveRoot() const
{
    // Ends with a native separator, the form the archive generator and screens are given.
    return QDir::toNativeSeparators(fDir.filePath(u"archiwum"_s)) + QDir::separator();
}

TSampleArchive ScreensFixture::AddPrinter(int media, int daysPerMedium, quint64 seed, bool secondCurrency)
{
    TSampleArchiveOptions o;
    o.Root = ArchiveRoot();
    o.Printers = 1;
    o.MediaPerPrinter = media;
    o.DaysPerMedium = daysPerMedium;
    o.Seed = seed;
    // Three receipts per day keep the generated files small.
    o.ReceiptsPerDay = ReceiptsPerDay;
    o.SecondCurrency = secondCurrency;
    o.RateChange = false;
    return GenerateSampleArchive(o);
}

std::unique_ptr<QSettings> ScreensFixture::StoredSettings() const
{
    return std::make_unique<QSettings>(fDir.filePath(u"settings.ini"_s), QSettings::IniFormat);
}

TScreenContext ScreensFixture::Context()
{
    return TScreenContext{fPanel.get(), fParams.get(), fPreview.get()};
}

QStringList ScreensFixture::Items(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

void ScreensFixture::Choose(QComboBox *box, const QString &text)
{
    const int ix = box->findText(text);
    ASSERT_GE(ix, 0) << text.toStdString();
    box->setCurrentIndex(ix);
    // setCurrentIndex does not emit activated, a signal Qt sends only on a user's choice, so it is
    // emitted by hand to run the handler.
    Q_EMIT box->activated(ix);
}

bool ScreensFixture::ClosesPreview(const std::function<void()> &click)
{
    bool shown = false;
    QTimer closer;
    // A zero interval fires on each pass of an event loop, including the modal preview's own,
    // where it finds the preview visible and rejects it.
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, fPreview.get(), [this, &shown] {
        if (fPreview->isVisible()) {
            shown = true;
            fPreview->reject();
        }
    });
    // Started before click, which stays inside the modal preview until the timer closes it.
    closer.start();
    click();
    return shown;
}
