/*
 * Builds Qt's own print dialog under the program's setup and checks that its button captions and
 * group titles read in Polish, with no English left in the double-sided printing part.
 */
#include <gtest/gtest.h>

#include "QtPrint.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QPrintDialog>
#include <QPrinter>

#include "CaptionSupport.h"
#include "shared/ui/ProgramSetup.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Qt's print dialog as the program opens it from the preview's "Ustawienia".
TEST(PrintDialog, ReadsInPolishWhereQtsOwnTranslationStopsShort)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows shows its own print dialog, in the system's language: Qt's widget dialog is the Linux one";
#endif
    // The current application name is kept so it can be handed back to UndoProgramSetup after the
    // dialog is gone.
    const QString name = QCoreApplication::applicationName();
    SetupProgram({u"Lumeno"_s, u"lumeno"_s, {}});
    QStringList texts;
    {
        // The printer and dialog live in an inner block, so they are destroyed before the setup is
        // undone; only the collected captions outlive them.
        QPrinter printer;
        QPrintDialog dialog(&printer);
        for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
            texts << button->text();
        for (const QGroupBox *group : dialog.findChildren<QGroupBox *>())
            texts << group->title();
    }
    TestSupport::UndoProgramSetup(name);
    // Each English caption that must not appear is streamed in the failure message, so a failure
    // names the one that leaked.
    for (const QString &english : {u"Pages"_s, u"Double Sided Printing"_s, u"Off"_s, u"Long side binding"_s,
                                   u"Short side binding"_s})
        EXPECT_FALSE(texts.contains(english)) << english.toStdString();
    // The joined list of every collected caption is printed on failure.
    EXPECT_TRUE(texts.contains(u"Drukowanie dwustronne"_s)) << texts.join(u" | "_s).toStdString();
    EXPECT_TRUE(texts.contains(u"Łączenie wzdłuż dłuższej krawędzi"_s));
}

} // namespace
