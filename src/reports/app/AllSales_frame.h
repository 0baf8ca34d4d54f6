#pragma once

#include <memory>

#include "reports/app/ReportScreen.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;
class IClock;
class TReportMemo;
class TTotalReportBuilder;

// "Łączny raport okresowy": a wizard that reads every medium of one printer, the user pointing at
// each medium's folder in turn, and builds one periodic report over them all.
class TframeAllSales : public TReportScreen
{
    Q_OBJECT

public:
    TframeAllSales(const TScreenContext &ctx, const IClock *clock = nullptr);
    ~TframeAllSales() override;

    void SpeedButton1Click();   // choose folder
    void Button1Click();        // "Dalej"
    void Button2Click();        // "Przerwij"
    void SpeedButton2Click();   // "Drukuj"

    // While a medium is read, stops it and frees the screen once the reading has returned.
    void Release() override;

private:
    void BuildControls();
    void FirstStep(const QString &folder);
    void NextStep(const QString &folder);
    void ShowReport();

    TfrmPrintPreview *fPreview;
    const IClock *fClock;
    std::unique_ptr<TTotalReportBuilder> fBuilder;
    bool fStop = false;
    bool fBuilding = false;
    bool fReleaseWhenIdle = false;

    QGroupBox *RadioGroup1;
    QRadioButton *rbShort;
    QRadioButton *rbFull;
    QLabel *lbMess;
    QToolButton *SpeedButton1;
    QLabel *lbDir;
    QPushButton *Button1;
    QPushButton *Button2;
    QLabel *lbDiskCnt;
    QLabel *lbDisk;
    QToolButton *SpeedButton2;
    QProgressBar *pb;
    TReportMemo *mm;
};
