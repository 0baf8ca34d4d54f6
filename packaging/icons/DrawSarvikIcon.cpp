// Draws Sarvik's own icon (the one its windows and About box show) into the PNG the package
// installs for the desktop's menus; the PNG is committed.
// Usage: sarvik_draw_icon <output folder>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include "archiver/app/TrayIcons.h"

using namespace Qt::Literals::StringLiterals;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2) {
        qWarning("Użycie: sarvik_draw_icon <folder>");
        return 2;
    }
    constexpr int Size = 128;
    const QPixmap picture = DrawProgramIcon().pixmap(Size, Size);
    if (picture.size() != QSize(Size, Size) || !picture.save(QDir(args[1]).filePath(u"sarvik.png"_s)))
        return 1;
    return 0;
}
