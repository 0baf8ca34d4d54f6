// Grabs pictures of the program's windows for a visual check under a real X server (Xvfb), with
// the main window filling the screen as a maximized window would, over a generated archive.
// Usage: lumeno_screenshots <output folder> [picture name prefix]
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "reports/app/AppResources.h"
#include "reports/app/LumenoVersion.h"
#include "reports/app/Main_form.h"
#include "reports/app/PrintPreviewFrm.h"
#include "reports/app/ReportScreen.h"
#include "reports/app/Wait_form.h"
#include "sample-archive/SampleArchive.h"
#include "shared/TDF_Params_class.h"
#include "shared/ui/About_form.h"
#include "shared/ui/Msg.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Output folder and picture name prefix, taken from the arguments and read by Shot.
QString gDir;
QString gPrefix;

// Waits 300 ms and processes events so pending painting reaches the screen, then grabs the screen
// area under the window's frame, so the title bar and border are in the picture.
void Shot(QWidget *w, const QString &name)
{
    QTest::qWait(300);
    QApplication::processEvents();
    const QRect frame = w->frameGeometry();
    const QPixmap pixmap = w->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const QString path = QDir(gDir).filePath(gPrefix + name + u".png"_s);
    pixmap.save(path);
    qInfo("%s", qPrintable(path));
}

// Thirty receipts with 5 + r%9 item lines each; for example r 1 has 6 items and day 02, and r 27
// has 5 items and day 28.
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

// Two printers of two media each, small files.
QString MakeArchive(const QTemporaryDir &dir)
{
    TSampleArchiveOptions o;
    // The root ends with a slash, and that form is what goes into the settings.
    o.Root = dir.filePath(u"archiwum"_s) + u'/';
    o.Printers = 2;
    o.DaysPerMedium = 6;
    o.ReceiptsPerDay = 5;
    o.Seed = 100;
    o.SecondCurrency = false;
    GenerateSampleArchive(o);
    return o.Root;
}

// Does nothing when the screen is null or has no child of type T with that object name.
template <typename T>
void Click(QWidget *screen, const QString &name)
{
    if (auto *b = screen ? screen->findChild<T *>(name) : nullptr)
        b->click();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    gDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"."_s;
    gPrefix = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    SetProgramVersionInfo(LumenoVersionInfo());
    InitLumenoResources();
    TabCloseGlyph();
    QApplication::setWindowIcon(LumenoIcon(u"Lumeno"_s));

    QTemporaryDir dir;
    const QString root = MakeArchive(dir);
    const QString ini = dir.filePath(u"settings.ini"_s);
    // The reports folder is written to a temporary INI file, and env.Open points the main window
    // at that same file.
    QSettings(ini, QSettings::IniFormat).setValue(u"Directories/Reports"_s, root);
    TParamsEnvironment env;
    env.Open = [ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); };
    // Every message box is answered Yes at once, so the run needs no one at the keyboard.
    TMsg::TOverride boxes([](TMsgKind, const QString &, QMessageBox::StandardButtons) { return QMessageBox::Yes; });

    TformMain main(DefaultScreenFactories(), env);
    TfrmPrintPreview preview(&main);
    main.SetPrintPreview(&preview);
    // Xvfb runs without a window manager, which would maximize the window: it is given the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    main.setGeometry(screen);
    main.show();
    Shot(&main, u"main"_s);
    main.acParamsExecute();
    Shot(&main, u"settings"_s);

    main.acMonthReportExecute();
    Shot(&main, u"month-open"_s);
    // BitBtn1 starts the report on the screen just opened.
    Click<QPushButton>(main.CurrentScreen(), u"BitBtn1"_s);
    Shot(&main, u"month-report"_s);

    main.acAllSalesExecute();
    Shot(&main, u"allsales"_s);

    main.acShowSaleExecute();
    Click<QPushButton>(main.CurrentScreen(), u"BitBtn1"_s);
    Shot(&main, u"showsale"_s);

    main.acSearchDetailExecute();
    Shot(&main, u"search-open"_s);
    if (QWidget *search = main.CurrentScreen()) {
        // The search needs criteria before it runs: the name "a" with receipts included.
        search->findChild<QLineEdit *>(u"edName"_s)->setText(u"a"_s);
        search->findChild<QCheckBox *>(u"chbParagon"_s)->setChecked(true);
        Click<QPushButton>(search, u"BitBtn1"_s);
    }
    Shot(&main, u"search-report"_s);

    TAboutBox about(&main, 128);
    about.show();
    Shot(&about, u"about"_s);
    about.close();

    TfrmWait wait(&main);
    wait.show();
    Shot(&wait, u"wait"_s);
    wait.close();

    preview.SetReport(SampleReport(), true);
    preview.setGeometry(screen);
    preview.show();
    Shot(&preview, u"preview-fit"_s);
    // Switches the preview from fit-to-page to fit-to-width for the second picture.
    preview.findChild<QToolButton *>(u"tbtnZoomToWidth"_s)->click();
    Shot(&preview, u"preview-width"_s);
    // The temporary archive and settings go away with dir when main returns.
    return 0;
}
