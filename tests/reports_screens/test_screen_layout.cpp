/*
 * Drives the main window through each report screen's action and checks its layout. On a small
 * display every screen and its input controls must fit, with room left for the report tabs. The
 * criteria wrap layout must keep one row on a wide display and wrap on a small one. Tab must visit
 * the controls in the expected order. MainWindow builds a shown window over settings in the
 * fixture's folder, Open triggers an action and pumps events, Controls gathers the visible inputs
 * outside the report tabs, and TabWalk records the focus order by pressing Tab.
 */
#include "ScreensFixture.h"

#include <map>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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
// Caps TabWalk so that a focus chain which neither leaves the screen nor comes back to a recorded
// name still ends. It is well above the fifteen stops of the longest expected walk, leaving room
// for the extra presses that date-picker sections take.
constexpr int MaxTabPresses = 60;

// Object names of the main window's actions, each opening one screen. The second list holds the
// screens whose criteria sit in a TWrapLayout, which the wrap test asserts is present.
const char *const ScreenActions[] = {"acMonthReport", "acAllSales", "acShowSale", "acSearchDetail", "acParams"};
const char *const SelectorScreenActions[] = {"acMonthReport", "acShowSale", "acSearchDetail"};

class ScreenLayoutTest : public ScreensFixture
{
protected:
    // Every test here runs against this one sample archive, added before any main window reads its
    // settings.
    ScreenLayoutTest() { AddPrinter(2, 3, 41); }

    std::unique_ptr<TformMain> MainWindow(QSize size)
    {
        TParamsEnvironment env;
        const QString ini = fDir.filePath(u"settings.ini"_s);
        // Each call opens a fresh QSettings over the same ini file in the fixture's folder, so the
        // window's stored options stay inside the test.
        env.Open = [ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); };
        env.Clock = &fClock;
        env.ExecutableDir = fDir.path();
        auto w = std::make_unique<TformMain>(DefaultScreenFactories(), env);
        w->SetPrintPreview(&Preview());
        w->resize(size);
        // The window is shown so that geometry, isVisibleTo and keyboard focus behave as on
        // screen; the tests also expect size() to equal the requested size.
        w->show();
        return w;
    }

    static TReportScreen *Open(TformMain &w, const char *action)
    {
        w.findChild<QAction *>(QString::fromLatin1(action))->trigger();
        // Several event-loop passes let events posted while the screen is being switched and laid
        // out be delivered before geometry is read.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        return w.CurrentScreen();
    }

    // The controls the user works with, outside the report tabs.
    static QList<QWidget *> Controls(const TReportScreen *screen)
    {
        QList<QWidget *> controls;
        // Controls inside the report tabs are left out; without tabs, tabs is null and every
        // visible control counts.
        const auto *tabs = screen->findChild<TReportPageControl *>();
        for (QWidget *c : screen->findChildren<QWidget *>()) {
            const bool control = qobject_cast<QAbstractButton *>(c) || qobject_cast<QComboBox *>(c)
                                 || qobject_cast<QLineEdit *>(c) || qobject_cast<QAbstractSpinBox *>(c);
            // isVisibleTo(screen) drops controls hidden by the screen's own state, apart from
            // whether the window itself is shown.
            if (control && c->isVisibleTo(screen) && !(tabs && tabs->isAncestorOf(c)))
                controls << c;
        }
        return controls;
    }

    // The controls Tab visits from the title bar's close button on, until focus leaves the screen
    // or comes round again.
    static QStringList TabWalk(TformMain &w, TReportScreen *screen)
    {
        // Makes the window active so that focus and key clicks reach it.
        QApplication::setActiveWindow(&w);
        screen->findChild<QWidget *>(u"spbClose"_s)->setFocus(Qt::TabFocusReason);
        QStringList names;
        for (int presses = 0; presses < MaxTabPresses; ++presses) {
            QWidget *f = QApplication::focusWidget();
            // Stops when nothing has focus or focus has moved outside the screen.
            if (!f || !screen->isAncestorOf(f))
                break;
            // The inner editor of a date picker stands for the picker, whose sections Tab
            // visits one by one.
            while (f->objectName().startsWith(u"qt_"_s))
                f = f->parentWidget();
            // Widgets without an object name are recorded by class name, which is why TReportMemo
            // appears in the expected walks.
            const QString name = f->objectName().isEmpty() ? QString::fromLatin1(f->metaObject()->className())
                                                            : f->objectName();
            // Consecutive repeats collapse into one entry, so three presses inside dtpOd record it
            // once. A name seen earlier but not just before means focus has come round, and the
            // walk ends.
            if (names.isEmpty() || names.last() != name) {
                if (names.contains(name))
                    break;
                names << name;
            }
            // The key goes to the real focus widget, not to f, which may be the picker standing
            // for its inner editor.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        return names;
    }
};

} // namespace

TEST_F(ScreenLayoutTest, EveryScreenIsWhollyOnASmallDisplay)
{
    auto w = MainWindow(SmallDisplay);
    for (const char *action : ScreenActions) {
        SCOPED_TRACE(action);
        TReportScreen *screen = Open(*w, action);
        ASSERT_NE(screen, nullptr);
        // The window's minimum size must fit the display, the layout must not have grown the
        // window, and the whole screen must lie inside it.
        const QSize min = w->minimumSizeHint();
        EXPECT_LE(min.width(), SmallDisplay.width());
        EXPECT_LE(min.height(), SmallDisplay.height());
        EXPECT_EQ(w->size(), SmallDisplay);
        EXPECT_TRUE(w->rect().contains(QRect(screen->mapTo(w.get(), QPoint(0, 0)), screen->size())));
        const QList<QWidget *> controls = Controls(screen);
        EXPECT_FALSE(controls.isEmpty());
        for (QWidget *c : controls) {
            // Each control's rectangle, mapped into screen coordinates, must lie wholly within the
            // screen.
            EXPECT_TRUE(screen->rect().contains(QRect(c->mapTo(screen, QPoint(0, 0)), c->size())))
                << c->objectName().toStdString() << " lies outside the screen";
        }
        if (const auto *tabs = screen->findChild<TReportPageControl *>()) {
            EXPECT_GE(tabs->height(), MinReportHeight);
        }
    }
}

TEST_F(ScreenLayoutTest, WideDisplayKeepsTheCriteriaInOneRow)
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
    EXPECT_GT(w->CurrentScreen()->findChild<TWrapLayout *>()->RowCount(), 1);
}

// Left to right and top to bottom, group by group; a radio group is one stop, and disabled
// controls (the dates of a monthly report, "Drukuj" before a report) are passed over.
TEST_F(ScreenLayoutTest, TabFollowsTheLayout)
{
    // Common start of the walk on the three screens that have a medium selector.
    const QStringList selector{u"spbClose"_s, u"cbxFiscalDevice"_s, u"SpeedButton3"_s, u"cbxDisc"_s, u"SpeedButton4"_s};
    const std::map<QString, QStringList> expected{
        {u"acMonthReport"_s, selector + QStringList{u"RadioButton1"_s, u"cbxMonth"_s, u"rbShort"_s, u"BitBtn1"_s,
                                                    u"chbNewPage"_s, u"pcTabs"_s}},
        {u"acAllSales"_s, {u"spbClose"_s, u"rbShort"_s, u"SpeedButton1"_s, u"mm"_s}},
        {u"acShowSale"_s, selector + QStringList{u"cbxRepFrom"_s, u"cbxRepTo"_s, u"CheckBox1"_s, u"cbxParForm"_s,
                                                 u"cbxParTo"_s, u"BitBtn1"_s, u"chbNewPage"_s, u"pcTabs"_s}},
        {u"acSearchDetail"_s, selector + QStringList{u"RadioButton1"_s, u"edName"_s, u"chxNazwaDF"_s, u"chbFullText"_s,
                                                     u"dtpOd"_s, u"dtpDo"_s, u"chbParagon"_s, u"chbNewPage"_s,
                                                     u"BitBtn1"_s, u"pcTabs"_s}},
        {u"acParams"_s, {u"spbClose"_s, u"edArchDir"_s, u"btnDir"_s, u"btnSave"_s, u"btnCancel"_s, u"btnDefault"_s}}};
    auto w = MainWindow(WideDisplay);
    // expected.at throws if an action has no entry, so every listed screen needs one.
    for (const char *action : ScreenActions)
        EXPECT_EQ(TabWalk(*w, Open(*w, action)), expected.at(QString::fromLatin1(action))) << action;

    // A search result: the receipt list before the text, and Tab leaves the text again.
    TReportScreen *search = Open(*w, "acSearchDetail");
    // Ticking receipts before searching gives the result tab a receipt list, which must come
    // before the text in Tab order.
    search->findChild<QCheckBox *>(u"chbParagon"_s)->setChecked(true);
    search->findChild<QPushButton *>(u"BitBtn1"_s)->click();
    const QStringList walk = TabWalk(*w, search);
    EXPECT_EQ(walk.mid(walk.indexOf(u"BitBtn1"_s)),
              (QStringList{u"BitBtn1"_s, u"SpeedButton1"_s, u"pcTabs"_s, u"ResultList"_s, u"TReportMemo"_s}));
    // The walk ended because focus came back round, so Tab out of the text moved on to spbClose
    // instead of being taken as input.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), u"spbClose"_s);
}
