/*
 * Opens each report screen of the main window at two sizes and checks its layout. At 1024x700 the
 * window's minimum size must fit, and the window must keep that size. The screen must lie inside
 * the window, and so must every visible input control outside the report tabs. The tabs keep at
 * least MinReportHeight. At 1280x800 each selector screen's TWrapLayout holds its criteria in one
 * row, and shrinking the window must wrap them onto more rows. MainWindow builds a TformMain over
 * settings in the fixture's temporary folder and its clock; Open triggers a screen's action and
 * lets events run before anything is measured.
 */
#include "ScreensFixture.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include "reports/app/Main_form.h"
#include "reports/app/ReportTabs.h"
#include "reports/app/WrapLayout.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A 1024x768 display less a task bar, and the usual wide one.
constexpr QSize SmallDisplay{1024, 700};
constexpr QSize WideDisplay{1280, 800};
// Enough of a report to read beside the criteria.
constexpr int MinReportHeight = 150;

// Object names of the QActions that open the screens. SelectorScreenActions lists only those
// screens that carry a TWrapLayout of criteria, which the wide-display test looks up and asserts
// is present.
const char *const ScreenActions[] = {"acMonthReport", "acAllSales", "acShowSale", "acSearchDetail", "acParams"};
const char *const SelectorScreenActions[] = {"acMonthReport", "acShowSale", "acSearchDetail"};

class SmallScreensTest : public ScreensFixture
{
protected:
    SmallScreensTest() { AddPrinter(2, 3, 41); }

    std::unique_ptr<TformMain> MainWindow(QSize size)
    {
        TParamsEnvironment env;
        const QString ini = fDir.filePath(u"settings.ini"_s);
        // The factory opens a new QSettings on the fixture's ini file each time it is called, so
        // every window uses that file.
        env.Open = [ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); };
        env.Clock = &fClock;
        env.ExecutableDir = fDir.path();
        auto w = std::make_unique<TformMain>(DefaultScreenFactories(), env);
        w->SetPrintPreview(&Preview());
        w->resize(size);
        // The window is shown so that layouts run and geometry, mapTo and isVisibleTo report what
        // the user would see.
        w->show();
        return w;
    }

    static TReportScreen *Open(TformMain &w, const char *action)
    {
        w.findChild<QAction *>(QString::fromLatin1(action))->trigger();
        // Three rounds of event processing let queued events, such as layout requests after the
        // switch, run before the caller measures. CurrentScreen may give null, which each test
        // asserts against.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        return w.CurrentScreen();
    }

    // The controls the user works with, outside the report tabs.
    static QList<QWidget *> Controls(const TReportScreen *screen)
    {
        QList<QWidget *> controls;
        const auto *tabs = screen->findChild<TReportPageControl *>();
        for (QWidget *c : screen->findChildren<QWidget *>()) {
            const bool control = qobject_cast<QAbstractButton *>(c) || qobject_cast<QComboBox *>(c)
                                 || qobject_cast<QLineEdit *>(c) || qobject_cast<QAbstractSpinBox *>(c);
            // isVisibleTo(screen) keeps only controls shown on this screen. Anything below the
            // report tabs is left out; tabs may be null when a screen has none.
            if (control && c->isVisibleTo(screen) && !(tabs && tabs->isAncestorOf(c)))
                controls << c;
        }
        return controls;
    }
};

} // namespace

TEST_F(SmallScreensTest, EveryScreenIsWhollyOnASmallDisplay)
{
    auto w = MainWindow(SmallDisplay);
    for (const char *action : ScreenActions) {
        SCOPED_TRACE(action);
        TReportScreen *screen = Open(*w, action);
        ASSERT_NE(screen, nullptr);
        const QSize min = w->minimumSizeHint();
        EXPECT_LE(min.width(), SmallDisplay.width());
        EXPECT_LE(min.height(), SmallDisplay.height());
        EXPECT_EQ(w->size(), SmallDisplay);
        // Maps the screen's top-left corner into window coordinates, so containment means the
        // whole screen rectangle lies inside the window.
        EXPECT_TRUE(w->rect().contains(QRect(screen->mapTo(w.get(), QPoint(0, 0)), screen->size())));
        const QList<QWidget *> controls = Controls(screen);
        EXPECT_FALSE(controls.isEmpty());
        for (QWidget *c : controls) {
            // The same whole-rectangle test for each control against the screen, with the
            // control's object name printed on failure.
            EXPECT_TRUE(screen->rect().contains(QRect(c->mapTo(screen, QPoint(0, 0)), c->size())))
                << c->objectName().toStdString() << " lies outside the screen";
        }
        if (const auto *tabs = screen->findChild<TReportPageControl *>()) {
            EXPECT_GE(tabs->height(), MinReportHeight);
        }
    }
}

TEST_F(SmallScreensTest, WideDisplayKeepsTheCriteriaInOneRow)
{
    auto w = MainWindow(WideDisplay);
    for (const char *action : SelectorScreenActions) {
        SCOPED_TRACE(action);
        TReportScreen *screen = Open(*w, action);
        ASSERT_NE(screen, nullptr);
        const auto *row = screen->findChild<TWrapLayout *>();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->RowCount(), 1);
    }
    // The small display wraps the search criteria instead.
    w->resize(SmallDisplay);
    QApplication::processEvents();
    // The last screen opened above, the one for acSearchDetail, is still current, so its criteria
    // row is the one expected to wrap.
    EXPECT_GT(w->CurrentScreen()->findChild<TWrapLayout *>()->RowCount(), 1);
}
