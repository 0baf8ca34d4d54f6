/*
 * The group lets the user pick a printer and one of its media from a catalogue of the reports
 * folder, then loads that medium's disk labels and shows its report range. fIxF and fIxD keep the
 * indexes last handled, so a repeated choice can skip re-reading. The owning screen adds its own
 * steps through the RestoreChoices, FillMonths and ContentsShown hooks. fSetup chooses which
 * settings hold the remembered printer and medium, and how a change passes from one list to the
 * next. Pump is handed to every long read so the window keeps repainting.
 */
#include "reports/app/MediumSelector.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include "reports/app/ScreenSupport.h"
#include "reports/engine/MediumInfo.h"
#include "reports/engine/ReportFormat.h"
#include "reports/engine/ReportsFolder.h"
#include "shared/AppError.h"
#include "shared/ArchiveLayout.h"
#include "shared/Clock.h"
#include "shared/TDF_Params_class.h"
#include "shared/TDiskLabel_class.h"
#include "shared/ui/Msg.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Put into all four value labels when the medium has no report files.
const QString NoContents = u"-"_s;
constexpr int MediumListChars = 5;

// Used as the progress callback of catalogue, label and contents reads, so events are handled
// between files.
void Pump()
{
    QCoreApplication::processEvents();
}

// "0000" holds the label's place until ShowMediumContents writes the real value.
QLabel *BoldValue(const char *name, QWidget *parent)
{
    auto *label = new QLabel(u"0000"_s, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

TMediumSelector::TMediumSelector(TDF_Params &params, TSelectorSetup setup, QWidget *parent,
                                 const IClock *clock)
    : QGroupBox(u" Nośnik "_s, parent), FParams(params), fSetup(setup),
      fClock(clock ? *clock : SystemClock()), fDiskList(std::make_unique<TDiskLabelList>())
{
    setObjectName(u"GroupBox2"_s);
    auto *grid = new QGridLayout(this);
    cbxFiscalDevice = FixedList("cbxFiscalDevice", this);
    cbxDisc = FixedList("cbxDisc", this);
    cbxFiscalDevice->setMinimumContentsLength(CashRegisterLength);
    cbxDisc->setMinimumContentsLength(MediumListChars);

    const auto button = [this](const char *name, const QString &text, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setAutoRaise(false);
        return b;
    };
    SpeedButton3 = button("SpeedButton3", u"Odczytaj ponownie"_s, QStyle::SP_BrowserReload);
    SpeedButton4 = button("SpeedButton4", u"Informacja o nośnikach"_s, QStyle::SP_FileDialogInfoView);

    grid->addWidget(CaptionLabel(u"Numer unikatowy drukarki:"_s, cbxFiscalDevice, this), 0, 0);
    grid->addWidget(cbxFiscalDevice, 0, 1);
    grid->addWidget(SpeedButton3, 0, 2);
    grid->addWidget(CaptionLabel(u"Numer nośnika:"_s, cbxDisc, this), 1, 0);
    grid->addWidget(cbxDisc, 1, 1, Qt::AlignLeft);
    grid->addWidget(SpeedButton4, 1, 2);
    // Row by row, as the group reads.
    setTabOrder(cbxFiscalDevice, SpeedButton3);
    setTabOrder(SpeedButton3, cbxDisc);
    setTabOrder(cbxDisc, SpeedButton4);

    auto *contents = new QGroupBox(u" Informacja o zawartości nośnika "_s, this);
    contents->setObjectName(u"GroupBox1"_s);
    auto *info = new QGridLayout(contents);
    lbRepFrom = BoldValue("lbRepFrom", contents);
    lbRepTo = BoldValue("lbRepTo", contents);
    lbRepCount = BoldValue("lbRepCount", contents);
    lbPeriod = BoldValue("lbPeriod", contents);
    // This is only a placeholder; ShowMediumContents replaces it.
    lbPeriod->setText(u"01-01-2010 ÷ 31-12-2010"_s);
    info->addWidget(new QLabel(u"Raporty od"_s, contents), 0, 0);
    info->addWidget(lbRepFrom, 0, 1);
    info->addWidget(new QLabel(u"do"_s, contents), 0, 2);
    info->addWidget(lbRepTo, 0, 3);
    info->addWidget(new QLabel(u"Liczba raportów"_s, contents), 1, 0);
    info->addWidget(lbRepCount, 1, 1, 1, 3);
    info->addWidget(new QLabel(u"Okres"_s, contents), 2, 0);
    info->addWidget(lbPeriod, 2, 1, 1, 3);
    info->setColumnStretch(4, 1);
    grid->addWidget(contents, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    // activated fires only on a user's choice, so the setCurrentIndex calls in InitSelector and
    // FillMedia do not start these handlers again.
    connect(cbxFiscalDevice, &QComboBox::activated, this, [this] { RunGuarded([this] { cbxFiscalDeviceChange(); }, this); });
    connect(cbxDisc, &QComboBox::activated, this, [this] { RunGuarded([this] { cbxDiscChange(); }, this); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton3Click(); }, this); });
    // Without a medium the press is ignored and infoRequested is not emitted.
    connect(SpeedButton4, &QToolButton::clicked, this, [this] {
        if (HasMedium())
            Q_EMIT infoRequested();
    });
}

TMediumSelector::~TMediumSelector() = default;

void TMediumSelector::InitSelector(bool rescan)
{
    // The screen's remembered choices come back first, because the remembered values read below
    // come from them.
    if (RestoreChoices)
        RestoreChoices();
    // A folder that is gone empties the lists, so no medium of it stays choosable, and says why.
    QString folderError;
    if (rescan) {
        folderError = ReportsFolderError(FParams.ReportsDirectory());
        // The folder nobody chose (a first start, before the archiver made it) is an archive
        // without media yet, not a drive that went away.
        if (!folderError.isEmpty() && !QFileInfo::exists(FParams.ReportsDirectory())
            && FParams.ReportsDirectory() == FParams.DefaultReportsDirectory())
            folderError.clear();
        // The folder is read only when it has no error. Otherwise an empty catalogue leaves no
        // printer to choose.
        FFiscalDev = folderError.isEmpty() ? TMediaCatalogue(FParams.ReportsDirectory(), Pump) : TMediaCatalogue();
        cbxFiscalDevice->clear();
        cbxFiscalDevice->addItems(FFiscalDev.Devices());
    }
    // With no printer, every list, index, label and value is cleared before the error is thrown. A
    // folder that went away therefore leaves nothing stale on screen.
    if (cbxFiscalDevice->count() == 0) {
        cbxDisc->clear();
        fIxF = fIxD = -1;
        if (FillMonths)
            FillMonths(false);
        fDiskList->Clear();
        ShowMediumContents();
        if (!folderError.isEmpty())
            throw TAppError(folderError);
        // An empty folder would otherwise leave the lists empty without a word.
        if (rescan)
            TMsg::Info(NoMediaMessage(FParams.ReportsDirectory()), fScreen ? fScreen : this);
        return;
    }
    bool fallback = false;
    // Only a rescan picks the remembered printer. Without one, the printer now in the list, which
    // may be the user's own choice, stays selected.
    if (rescan)
        cbxFiscalDevice->setCurrentIndex(int(ChooseDevice(FFiscalDev.Devices(), (FParams.*fSetup.DeviceKey)(), fallback)));
    fIxF = cbxFiscalDevice->currentIndex();
    FillMedia();
    QStringList mediumTexts;
    for (int i = 0; i < cbxDisc->count(); ++i)
        mediumTexts << cbxDisc->itemText(i);
    // fallback may come back set from either chooser. FillMonths then selects the remembered month
    // unless a fallback happened without a rescan. For example, rescan false with fallback true
    // gives FillMonths(false), which selects the last month.
    cbxDisc->setCurrentIndex(int(ChooseMedium(mediumTexts, (FParams.*fSetup.DiskKey)(), fallback)));
    fIxD = cbxDisc->currentIndex();
    if (FillMonths)
        FillMonths(!fallback || rescan);
    LoadLabels();
    ShowMediumContents();
}

// Each item stores its catalogue index as data. The last medium is selected; with no media that is
// index -1, so HasMedium turns false.
void TMediumSelector::FillMedia()
{
    cbxDisc->clear();
    for (const qsizetype ix : FFiscalDev.MediaOf(DeviceText())) {
        cbxDisc->addItem(FFiscalDev.At(ix).MediumText, QVariant::fromValue(ix));
        Pump();
    }
    cbxDisc->setCurrentIndex(cbxDisc->count() - 1);
}

void TMediumSelector::LoadLabels()
{
    // The list is cleared first, so with no medium, or after a failed read, only the labels read
    // up to then remain.
    fDiskList->Clear();
    if (!HasMedium())
        return;
    // A label that cannot be read is reported, and the medium stays choosable with the labels
    // read before it: one damaged file must not close the screen to every other medium.
    try {
        LoadMediumLabels(SelectedMedium(), *fDiskList, fClock, Pump);
    } catch (const TAppError &e) {
        TMsg::Error(e.Message(), fScreen ? fScreen : this);
    }
}

void TMediumSelector::ShowMediumContents()
{
    // With no medium the contents are left empty, so the labels show "-" and ContentsShown still
    // runs.
    fContents = HasMedium() ? ScanContents(MediumFolder(), Pump) : TMediumContents();
    if (fContents.IsEmpty()) {
        for (QLabel *l : {lbRepFrom, lbRepTo, lbRepCount, lbPeriod})
            l->setText(NoContents);
    } else {
        lbRepFrom->setText(QString::number(fContents.ReportFrom));
        lbRepTo->setText(QString::number(fContents.ReportTo));
        lbRepCount->setText(QString::number(fContents.Entries.size()));
        lbPeriod->setText(DateText(fContents.DateFrom) + u" ÷ "_s + DateText(fContents.DateTo));
    }
    if (ContentsShown)
        ContentsShown();
}

void TMediumSelector::cbxFiscalDeviceChange()
{
    // RefillMedia acts on every choice, even the same printer. Setting fIxD to -1 makes the
    // cbxDiscChange that follows treat any selected medium as new.
    if (fSetup.DeviceChange == TSelectorSetup::TDeviceChange::RefillMedia) {
        fIxF = cbxFiscalDevice->currentIndex();
        fIxD = -1;
        FillMedia();
        cbxDiscChange();
        return;
    }
    // Reinit ignores choosing the printer already shown.
    if (cbxFiscalDevice->currentIndex() == fIxF)
        return;
    fIxF = cbxFiscalDevice->currentIndex();
    // No rescan is made: the catalogue and the chosen printer stay, and the remembered medium is
    // selected among that printer's media.
    InitSelector(false);
}

void TMediumSelector::cbxDiscChange()
{
    // WhenDiffers skips choosing the medium already loaded; Always reads it again.
    if (fSetup.DiscChange == TSelectorSetup::TDiscChange::WhenDiffers && cbxDisc->currentIndex() == fIxD)
        return;
    // The screen, or this group when no screen is set, stays disabled while the medium is read.
    TBusyScope busy(fScreen ? fScreen : this);
    fIxD = cbxDisc->currentIndex();
    // A newly chosen medium starts at its last month, not the remembered one.
    if (FillMonths)
        FillMonths(false);
    LoadLabels();
    ShowMediumContents();
}

void TMediumSelector::SpeedButton3Click()
{
    TBusyScope busy(fScreen ? fScreen : this);
    // A rescan reads the folder again and restores the remembered printer and medium.
    InitSelector(true);
}

QString TMediumSelector::DeviceText() const
{
    return cbxFiscalDevice->currentText();
}

QString TMediumSelector::MediumText() const
{
    return cbxDisc->currentText();
}

bool TMediumSelector::HasMedium() const
{
    // This is -1 when the list is empty, as after an empty or failed catalogue.
    return cbxDisc->currentIndex() >= 0;
}

int TMediumSelector::MediumNumber() const
{
    // Text that is not a number gives 0.
    return MediumText().toInt();
}

const TCatalogMedium &TMediumSelector::SelectedMedium() const
{
    // The item data is the catalogue index stored by FillMedia. Callers must check HasMedium
    // first, since with no selection there is no stored index.
    return FFiscalDev.At(cbxDisc->currentData().value<qsizetype>());
}

QString TMediumSelector::MediumFolder() const
{
    // Empty when no medium is selected, so the scans that use this folder get an empty path.
    return HasMedium() ? SelectedMedium().Folder : QString();
}

QStringList TMediumSelector::MediumMonths() const
{
    return ListMediumMonths(MediumFolder(), Pump);
}

QStringList TMediumSelector::MediumInfoLines() const
{
    QStringList lines;
    // The text is built from the labels loaded for the current medium, so it is empty in content
    // when LoadLabels read nothing.
    MediumInfoReport(lines, *fDiskList, DeviceText(), MediumText());
    return lines;
}
