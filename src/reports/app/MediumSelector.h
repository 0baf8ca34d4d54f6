#pragma once

#include <functional>
#include <memory>

#include <QDate>
#include <QGroupBox>
#include <QStringList>

#include "reports/engine/MediaCatalogue.h"

class QComboBox;
class QLabel;
class QToolButton;
class IClock;
class TDF_Params;
class TDiskLabelList;

// How a screen's selector differs from the others: the settings that remember its choices and
// who re-reads what on a change.
struct TSelectorSetup
{
    enum class TDeviceChange {
        Reinit,         // a different printer: InitSelector without re-reading
        RefillMedia,    // every choice, also of the same printer: fill the media, then the medium change
    };
    enum class TDiscChange { WhenDiffers, Always };

    QString (TDF_Params::*DeviceKey)() const = nullptr;
    QString (TDF_Params::*DiskKey)() const = nullptr;
    TDeviceChange DeviceChange = TDeviceChange::Reinit;
    TDiscChange DiscChange = TDiscChange::WhenDiffers;
};

// The group " Nośnik ": the printer by its unique number, one of its media, what the medium
// holds, "Odczytaj ponownie" and "Informacja o nośnikach". The screen fills in the steps that
// are its own through the hooks below.
class TMediumSelector : public QGroupBox
{
    Q_OBJECT

public:
    TMediumSelector(TDF_Params &params, TSelectorSetup setup, QWidget *parent,
                    const IClock *clock = nullptr);
    ~TMediumSelector() override;

    // The screen's own remembered choices, restored at the start of every InitSelector.
    std::function<void()> RestoreChoices;
    // Fills the screen's month list for the selected medium (empty when none); with
    // selectRemembered the remembered month is chosen, else (or when missing) the last one.
    std::function<void(bool selectRemembered)> FillMonths;
    // After the medium's contents were read (also when there is none): the screen's lists.
    std::function<void()> ContentsShown;

    // Fills and restores the whole group; rescan re-reads the medium folders.
    void InitSelector(bool rescan);
    void cbxFiscalDeviceChange();
    void cbxDiscChange();
    // "Odczytaj ponownie".
    void SpeedButton3Click();

    QString DeviceText() const;
    QString MediumText() const;
    bool HasMedium() const;
    int MediumNumber() const;
    // The selected medium folder, with a trailing separator; empty when none.
    QString MediumFolder() const;
    // The months of the selected medium ("2024\03"), sorted; empty when none is selected.
    QStringList MediumMonths() const;

    const TDiskLabelList &DiskList() const { return *fDiskList; }
    // "NNNN=path" for every report file of the medium, in report order.
    const QStringList &ReportList() const { return fContents.Entries; }
    // The medium's ranges; meaningful only while ReportList is not empty.
    int RepFrom() const { return fContents.ReportFrom; }
    int RepTo() const { return fContents.ReportTo; }
    QDate DateFrom() const { return fContents.DateFrom; }
    QDate DateTo() const { return fContents.DateTo; }
    // The medium information text of the selected medium.
    QStringList MediumInfoLines() const;

    // The screen whose controls are disabled while the medium changes or is re-read.
    void SetScreen(QWidget *screen) { fScreen = screen; }

Q_SIGNALS:
    // "Informacja o nośnikach" was pressed with a medium selected.
    void infoRequested();

private:
    void FillMedia();
    const TCatalogMedium &SelectedMedium() const;
    void LoadLabels();
    void ShowMediumContents();

    TDF_Params &FParams;
    TSelectorSetup fSetup;
    const IClock &fClock;
    QWidget *fScreen = nullptr;
    TMediaCatalogue FFiscalDev;
    std::unique_ptr<TDiskLabelList> fDiskList;
    TMediumContents fContents;
    int fIxF = -1;
    int fIxD = -1;

    QComboBox *cbxFiscalDevice;
    QComboBox *cbxDisc;
    QToolButton *SpeedButton3;
    QToolButton *SpeedButton4;
    QLabel *lbRepFrom;
    QLabel *lbRepTo;
    QLabel *lbRepCount;
    QLabel *lbPeriod;
};
