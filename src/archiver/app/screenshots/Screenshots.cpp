// Draws every window of the tray program, filled with a sample archive and a fake card, into
// PNG files of the folder given, so their layout can be checked by eye at any scale.

#include <cstdio>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include "archiver/app/ArchMain_form.h"
#include "archiver/app/ArchOptions_form.h"
#include "archiver/app/CopyCard_form.h"
#include "archiver/app/CopyDisk_form.h"
#include "archiver/app/FirstStart_form.h"
#include "archiver/app/SarvikVersion.h"
#include "archiver/app/Status_form.h"
#include "archiver/app/TrayIcons.h"
#include "shared/TDF_Params_class.h"
#include "shared/ui/About_form.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The output folder, set from the command line before any Save.
QString gFolder;

void Save(QWidget &widget, const QString &name)
{
    widget.show();
    // Several rounds of event processing let the shown widget lay itself out and paint before it
    // is grabbed; it is hidden again afterwards.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QString path = QDir(gFolder).filePath(name + u".png"_s);
    widget.grab().save(path);
    // Each written path is printed, one per line, so a caller can collect the files.
    std::printf("%s\n", qPrintable(path));
    widget.hide();
}

void Touch(const QString &path)
{
    // Missing parent folders are made first, then a one-byte file, so the sample tree exists for
    // the dialogs to list.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
}

// The status pictures at 16 px and enlarged, on a light and on a dark panel.
void SaveStatusIcons()
{
    const auto icons = DrawStatusIcons();
    constexpr int cell = 40;
    // The sheet holds two 40 px rows of icons at true size, then two 80 px rows of enlarged ones:
    // 2·40 + 4·40 = 240 px high and 4·40 = 160 px wide.
    QImage sheet(cell * StatusIconCount, cell * 2 + 4 * cell, QImage::Format_ARGB32);
    QPainter p(&sheet);
    const QColor panels[2] = {QColor(0xEE, 0xEE, 0xEE), QColor(0x20, 0x22, 0x26)};
    for (int row = 0; row < 2; ++row) {
        p.fillRect(0, row * cell, sheet.width(), cell, panels[row]);
        for (int i = 0; i < StatusIconCount; ++i)
            p.drawPixmap(i * cell + 12, row * cell + 12, icons[size_t(i)].pixmap(16, 16));
    }
    for (int row = 0; row < 2; ++row) {
        p.fillRect(0, 2 * cell + row * 2 * cell, sheet.width(), 2 * cell, panels[row]);
        for (int i = 0; i < StatusIconCount; ++i) {
            // The 16 px pixmap is stretched to 32 px rather than drawn at 32 px, so the pixels of
            // the smallest size become visible.
            const QImage small = icons[size_t(i)].pixmap(16, 16).toImage();
            p.drawImage(QRect(i * cell + 4, 2 * cell + row * 2 * cell + 8, 32, 32), small);
        }
    }
    p.end();
    sheet.save(QDir(gFolder).filePath(u"status-icons.png"_s));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // QApplication is built first, so Qt's own options are taken out of argv before the folder
    // argument is read.
    if (argc < 2) {
        std::fprintf(stderr, "sarvik_screenshots <folder>\n");
        return 2;
    }
    gFolder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(gFolder);
    SetProgramVersionInfo(SarvikVersionInfo());
    QApplication::setApplicationDisplayName(SarvikVersionInfo().ProductName);
    QApplication::setWindowIcon(DrawProgramIcon());

    QTemporaryDir dir;
    const QString ini = dir.filePath(u"settings.ini"_s);
    {
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue(u"Directories/Archives"_s, dir.filePath(u"Archiwum"_s));
        settings.setValue(u"Options/COM port"_s, u"COM3"_s);
    }
    const QString archive = dir.filePath(u"Archiwum/"_s);
    // Sample medium folders in the archive, each with one file, give the dialogs entries to list.
    for (const auto &medium : {u"ABC_12345678.001"_s, u"ABC_12345678.002"_s, u"XYZ_00000001.001"_s})
        Touch(archive + medium + u"/2024/01/31/0001.txt"_s);
    const QString card = dir.filePath(u"media/karta/"_s);
    // The card holds one medium that is not yet in the archive.
    Touch(card + u"ABC_12345678.003/2024/02/01/0001.txt"_s);

    // The settings come from a factory that opens the same INI file each time it is called.
    TDF_Params params(true, {[ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); }, nullptr, {}});
    params.SetComPortError(u"COM3 nie istnieje."_s);

    // Before the key is set: what a first start asks for.
    TfrmFirstStart firstStart(params, {[ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); }, nullptr, {}});
    Save(firstStart, u"first-start"_s);
    {
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue(u"Options/Frame key"_s, u"0123456789ABCDEF"_s);   // a demo key, no secret
    }

    TfrmOptions options(params);
    options.Fill();
    Save(options, u"options"_s);

    TfrmCardToArch cardDialog(nullptr, params, [card] {
        // The drive list comes from this lambda: here one drive rooted at the card folder, so the
        // dialog has a medium to offer.
        return QList<TRemovableDrive>{{card, 31'914'983'424, 30'000'000'000}};
    });
    Save(cardDialog, u"card-copy"_s);
    // An empty drive list draws the dialog as it looks with no card present.
    TfrmCardToArch noCard(nullptr, params, [] { return QList<TRemovableDrive>{}; });
    Save(noCard, u"card-copy-empty"_s);

    TfrmCopyDisk copyDisk(nullptr, params);
    // The target field is found by its object name and filled, so the dialog is drawn with a path.
    copyDisk.findChild<QLineEdit *>(u"edDo"_s)->setText(u"/media/karta/"_s);
    Save(copyDisk, u"copy-disk"_s);

    TAboutBox about(nullptr, 128);
    Save(about, u"about"_s);

    TfrmMain tray({[ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); }, nullptr, {}});
    // The menu is popped up first so it is laid out as on screen; Save then shows and grabs it.
    tray.TrayPopup()->popup(QPoint(100, 100));
    Save(*tray.TrayPopup(), u"tray-menu"_s);

    // The same program on a desktop without a notification area.
    TfrmMain windowed({[ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); }, nullptr, {}},
                      TArchiverEnv{}, [] { return false; });
    Save(*windowed.StatusWindow(), u"status-window"_s);

    // The icon sheet is drawn last and needs no window.
    SaveStatusIcons();
    return 0;
}
