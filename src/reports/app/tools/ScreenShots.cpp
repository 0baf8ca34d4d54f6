// Grabs pictures of the program's windows for a visual check under a real X server (Xvfb).
// Usage: lumeno_screenshots <output folder>
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "reports/app/AppResources.h"
#include "reports/app/LumenoVersion.h"
#include "reports/app/Main_form.h"
#include "reports/app/PrintPreviewFrm.h"
#include "reports/app/ReportTabs.h"
#include "reports/app/Wait_form.h"
#include "reports/render/PainterCanvas.h"
#include "reports/render/RenderReportPages.h"
#include "shared/ui/About_form.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString gDir;

void Shot(QWidget *w, const QString &name)
{
    QTest::qWait(400);
    QApplication::processEvents();
    const QPixmap pixmap = w->screen()->grabWindow(0, w->frameGeometry().x(), w->frameGeometry().y(),
                                                   w->frameGeometry().width(), w->frameGeometry().height());
    pixmap.save(QDir(gDir).filePath(name + u".png"_s));
}

QStringList SampleReport()
{
    QStringList lines;
    for (int r = 1; r <= 30; ++r) {
        lines << u"            PARAGON FISKALNY           %1\t"_s.arg(r, 4, 10, QChar(u'0'));
        lines << u"ABC 12345678                   %1-03-2024"_s.arg(r % 28 + 1, 2, 10, QChar(u'0'));
        for (int i = 1; i <= 5 + r % 9; ++i)
            lines << u"Towar nr %1           1 x%2,00   %2,00 A"_s.arg(i, 2).arg(i + r % 7, 3);
        lines << u"------------------------------------------"_s;
        lines << u"SUMA PLN                           %1,00"_s.arg(100 + r, 5);
    }
    return lines;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    gDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"."_s;
    SetProgramVersionInfo(LumenoVersionInfo());
    InitLumenoResources();
    QApplication::setWindowIcon(LumenoIcon(u"Lumeno"_s));

    TformMain main;
    TfrmPrintPreview preview(&main);
    main.SetPrintPreview(&preview);
    // Xvfb runs without a window manager, which would maximize the windows.
    main.setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(0, 0, -300, -200));
    main.show();
    Shot(&main, u"main"_s);
    main.acParamsExecute();
    Shot(&main, u"settings"_s);
    main.acMonthReportExecute();
    Shot(&main, u"placeholder"_s);

    QWidget strip;
    strip.resize(760, 260);
    auto *pc = new TReportPageControl(&strip);
    pc->resize(strip.size());
    pc->AddReportTab(u"ABC 12345678 [001]: marzec 2024"_s, SampleReport().mid(0, 40));
    pc->AddReportTab(u"ABC 12345678 [001]: 01-03-2024 - 31-03-2024 (pełny)"_s, SampleReport().mid(40, 40));
    pc->AddReportTab(u"Informacja o nośnikach - nośnik: 001"_s, {u"Nośnik 001"_s}, TagLineMode);
    pc->setCurrentIndex(1);
    strip.show();
    Shot(&strip, u"tabs"_s);

    TAboutBox about(&main, 128);
    about.show();
    Shot(&about, u"about"_s);
    about.close();

    TfrmWait wait(&main);
    wait.show();
    Shot(&wait, u"wait"_s);
    wait.close();

    TPdfCanvas pdf(QDir(gDir).filePath(u"report.pdf"_s));
    RenderReportPages(pdf, SampleReport(), true);
    pdf.Save();

    preview.SetReport(SampleReport(), true);
    preview.setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(0, 0, -200, -100));
    preview.show();
    Shot(&preview, u"preview-fit"_s);
    preview.findChild<QToolButton *>(u"tbtnZoomToWidth"_s)->click();
    Shot(&preview, u"preview-width"_s);
    return 0;
}
