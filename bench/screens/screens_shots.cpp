// Builds a small archive of two printers, opens every report screen in a window of the usual size,
// runs its report and saves a picture of it into the folder given.

#include <cstdio>
#include <functional>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include "reports/app/AllSales_frame.h"
#include "reports/app/MonthReport_frame.h"
#include "reports/app/SearchDetail_frame.h"
#include "reports/app/ShowSale_frame.h"
#include "sample-archive/SampleArchive.h"
#include "shared/TDF_Params_class.h"
#include "shared/ui/FolderPicker.h"
#include "shared/ui/Msg.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Every picture has this size, because the screen is laid out in a window resized to it before it
// is shown and grabbed.
constexpr int WindowWidth = 1280;
constexpr int WindowHeight = 800;

// Lets the window settle, grabs it into folder/name.png and prints the path on standard output; a
// failed save is not reported.
void Save(QWidget &window, const QString &folder, const QString &name)
{
    // Several passes let events that earlier events posted (layouts, deferred paints) run before
    // the grab.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    const QString path = folder + u'/' + name + u".png"_s;
    window.grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Pictures go to the first argument's folder, or to the current directory when none is given.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    // The archive and the settings file live in this temporary folder, which is removed when main
    // returns.
    QTemporaryDir dir;
    const QString root = dir.filePath(u"archiwum"_s) + u'/';
    QList<TSampleMedium> media;
    // Two printers with seeds 100 and 101 get different data; the first gets three media and the
    // second one, and their media are appended in that order.
    for (int p = 0; p < 2; ++p) {
        TSampleArchiveOptions o;
        o.Root = root;
        o.MediaPerPrinter = p == 0 ? 3 : 1;
        o.DaysPerMedium = 6;
        o.ReceiptsPerDay = 5;
        o.Seed = 100 + p;
        o.SecondCurrency = false;
        media += GenerateSampleArchive(o).Media;
    }
    const QString ini = dir.filePath(u"settings.ini"_s);
    // The reports folder setting points at the generated archive, and env.Open makes TDF_Params
    // read this same file.
    QSettings(ini, QSettings::IniFormat).setValue(u"Directories/Reports"_s, root);
    TParamsEnvironment env;
    env.Open = [ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); };
    TDF_Params params(false, env);
    // The callback answers every message with Yes, so a screen that asks or warns does not stop
    // the run waiting for a click.
    TMsg::TOverride boxes([](TMsgKind, const QString &, QMessageBox::StandardButtons) { return QMessageBox::Yes; });

    // Each call writes two pictures, for example month-open.png before act runs and
    // month-report.png after it, from one window sized as above that holds the screen.
    const auto shoot = [&](const QString &name, const std::function<QWidget *(QWidget *)> &make,
                           const std::function<void(QWidget *)> &act) {
        QWidget window;
        new QVBoxLayout(&window);
        window.resize(WindowWidth, WindowHeight);
        QWidget *screen = make(&window);
        window.show();
        Save(window, out, name + u"-open"_s);
        act(screen);
        Save(window, out, name + u"-report"_s);
    };
    const auto ctx = [&](QWidget *owner) { return TScreenContext{owner, &params, nullptr}; };

    shoot(u"month"_s, [&](QWidget *w) { return new TframeMonthReport(ctx(w)); },
          [](QWidget *s) { s->findChild<QPushButton *>(u"BitBtn1"_s)->click(); });
    shoot(u"allsales"_s, [&](QWidget *w) { return new TframeAllSales(ctx(w)); }, [&](QWidget *s) {
        // The folder picker is answered with these folders in turn, and each pass adds one with
        // SpeedButton1 and then presses Button1.
        const QStringList folders{media.at(2).Folder, media.at(0).Folder, media.at(1).Folder, media.at(2).Folder};
        for (const QString &f : folders) {
            // This override lasts one pass only, so each click of SpeedButton1 gets that pass's
            // folder.
            TFolderPickerOverride picker([f](const QString &, const QString &) { return f; });
            s->findChild<QToolButton *>(u"SpeedButton1"_s)->click();
            s->findChild<QPushButton *>(u"Button1"_s)->click();
        }
    });
    shoot(u"showsale"_s, [&](QWidget *w) { return new TframeShowSale(ctx(w)); },
          [](QWidget *s) { s->findChild<QPushButton *>(u"BitBtn1"_s)->click(); });
    shoot(u"search"_s, [&](QWidget *w) { return new TframeSearchDetail(ctx(w)); }, [](QWidget *s) {
        s->findChild<QLineEdit *>(u"edName"_s)->setText(u"ż"_s);
        s->findChild<QCheckBox *>(u"chbParagon"_s)->setChecked(true);
        s->findChild<QPushButton *>(u"BitBtn1"_s)->click();
    });
    // The same search screen is shot again, this time pressing SpeedButton4 instead of searching.
    shoot(u"info"_s, [&](QWidget *w) { return new TframeSearchDetail(ctx(w)); }, [](QWidget *s) {
        s->findChild<QToolButton *>(u"SpeedButton4"_s)->click();
    });
    return 0;
}
