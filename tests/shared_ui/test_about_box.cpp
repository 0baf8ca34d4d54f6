/*
 * Builds the about box with a fixed clock and checks what it shows and how it lays itself out. It
 * covers the name and version, a rights line ending in the clock's year, and an icon that pushes
 * the texts 10 pixels to its right or is hidden when absent. It also covers growth when the name
 * wraps, a link that underlines on hover and opens through the URL opener override, and centring
 * on the screen. Every box is made through Make, which hands over the fixture's clock, so the year
 * never depends on when the tests run. Widgets are found by object name through Child.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "shared/Clock.h"
#include "shared/ui/About_form.h"
#include "shared/ui/HelpOpener.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The version info every box gets unless a test passes its own.
const TVersionInfo Info{u"DF Tervio 38KX - Raporty"_s, u"1.5.2.0"_s, u"Copyright © Maltorvia"_s};

class AboutBoxTest : public ::testing::Test
{
protected:
    std::unique_ptr<TAboutBox> Make(int iconSize, std::optional<QIcon> icon, const TVersionInfo &info = Info,
                                    QWidget *owner = nullptr)
    {
        // The box gets a pointer to fClock, and each box made here is destroyed inside its test,
        // before the fixture.
        return std::make_unique<TAboutBox>(owner, iconSize, info, &fClock, std::move(icon));
    }

    static QIcon SomeIcon()
    {
        QPixmap pixmap(64, 64);
        pixmap.fill(Qt::blue);
        return QIcon(pixmap);
    }

    template<typename T>
    static T *Child(const TAboutBox &box, const QString &name)
    {
        // Returns null when no child carries that name.
        return box.findChild<T *>(name);
    }

    TFixedClock fClock{QDateTime(QDate(2031, 5, 4), QTime(10, 0))};
};

TEST_F(AboutBoxTest, ShowsNameVersionAndRightsWithTheCurrentYear)
{
    auto box = Make(128, SomeIcon());
    EXPECT_EQ(box->windowTitle(), u"About"_s);
    EXPECT_EQ(Child<QLabel>(*box, u"ProductName"_s)->text(), u"DF Tervio 38KX - Raporty\nwersja 1.5.2.0"_s);
    // The year comes from the fixed clock, not the system date.
    EXPECT_EQ(Child<QLabel>(*box, u"lbRights"_s)->text(), u"Copyright © Maltorvia 2031"_s);
    EXPECT_FALSE(Child<QLabel>(*box, u"lbwww"_s)->text().isEmpty());
    const QLabel *image = Child<QLabel>(*box, u"Image1"_s);
    EXPECT_FALSE(image->isHidden());
    EXPECT_EQ(image->size(), QSize(128, 128));
    // The name starts 10 pixels to the right of the 128-pixel image.
    EXPECT_EQ(Child<QLabel>(*box, u"ProductName"_s)->x(), image->x() + 128 + 10);
    EXPECT_TRUE(Child<QPushButton>(*box, u"OKButton"_s)->isDefault());
}

TEST_F(AboutBoxTest, WithoutAnIconTheTextsStartAtTheLeftEdge)
{
    // An empty icon with a size, and a real icon with size 0, both count as no icon.
    for (const auto &[size, icon] : {std::pair{128, std::optional<QIcon>(QIcon())},
                                     std::pair{0, std::optional<QIcon>(SomeIcon())}}) {
        auto box = Make(size, icon);
        const QLabel *image = Child<QLabel>(*box, u"Image1"_s);
        EXPECT_TRUE(image->isHidden());
        // With the image hidden, every text starts at the image's x, the left edge.
        EXPECT_EQ(Child<QLabel>(*box, u"ProductName"_s)->x(), image->x());
        EXPECT_EQ(Child<QLabel>(*box, u"lbRights"_s)->x(), image->x());
        EXPECT_EQ(Child<QLabel>(*box, u"lbwww"_s)->x(), image->x());
    }
}

TEST_F(AboutBoxTest, ANameOfThreeLinesMakesTheBoxTallerByTheExtraLines)
{
    auto shortBox = Make(0, std::nullopt);
    TVersionInfo wide = Info;
    // Three copies of the long phrase force the name to wrap, and trimmed drops the final space.
    wide.ProductName = QString(u"Program archiwizujący do drukarki fiskalnej Vorn Tervio 38KX "_s).repeated(3).trimmed();
    auto longBox = Make(0, std::nullopt, wide);

    const QLabel *name = Child<QLabel>(*longBox, u"ProductName"_s);
    const int lineHeight = QFontMetrics(name->font()).lineSpacing();
    const int extra = name->height() - Child<QLabel>(*shortBox, u"ProductName"_s)->height();
    EXPECT_GE(extra, 2 * lineHeight - 2);   // the name now wraps onto three lines above "wersja"
    // extra is measured rather than fixed. The group box and the whole box must grow by exactly
    // that amount.
    EXPECT_EQ(Child<QGroupBox>(*longBox, u"GroupBox1"_s)->height()
                  - Child<QGroupBox>(*shortBox, u"GroupBox1"_s)->height(),
              extra);
    EXPECT_EQ(longBox->height() - shortBox->height(), extra);
    // The rights line and the link follow the name down.
    EXPECT_EQ(Child<QLabel>(*longBox, u"lbRights"_s)->y(), name->geometry().bottom() + 1 + 10);
}

TEST_F(AboutBoxTest, LinkUnderlinesUnderTheMouseAndOpensTheAddress)
{
    auto box = Make(0, std::nullopt);
    QLabel *link = Child<QLabel>(*box, u"lbwww"_s);
    QEvent enter(QEvent::Enter);
    // Enter and Leave are sent directly instead of moving a real cursor, so the result does not
    // depend on where the pointer is.
    QCoreApplication::sendEvent(link, &enter);
    EXPECT_TRUE(link->font().underline());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(link, &leave);
    EXPECT_FALSE(link->font().underline());

    QList<QUrl> opened;
    // The override records the URL instead of opening anything.
    TUrlOpenerOverride opener([&](const QUrl &url) { opened << url; });
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromUserInput(link->text()));
}

TEST_F(AboutBoxTest, StandsInTheMiddleOfTheScreenWhateverItsOwner)
{
    // An owner in a corner of the screen: the box does not centre over it.
    QWidget corner;
    corner.setGeometry(0, 0, 200, 150);
    corner.show();
    // The same check runs with no owner and with an owner in the screen's corner.
    for (QWidget *owner : {static_cast<QWidget *>(nullptr), &corner}) {
        auto box = Make(128, SomeIcon(), Info, owner);
        box->show();
        const QRect screen = (owner ? owner->screen() : box->screen())->availableGeometry();
        const QPoint offset = box->frameGeometry().center() - screen.center();
        // Two pixels of Manhattan distance leave room for centres that round on odd widths and
        // heights.
        EXPECT_LE(offset.manhattanLength(), 2) << (owner ? "owner in a corner" : "no owner");
        box->hide();
    }
}

} // namespace
