/*
 * An About dialog laid out by hand: an icon, the product name with its version, a rights line
 * ending in the clock's current year, and a clickable address, all inside a group box, with an OK
 * button below. FormActivate fills the texts and computes every position from the constants, the
 * measured text heights and the icon size, then fixes the dialog's size. It runs from the
 * constructor and again at each window activation. The event filter gives the address its hover
 * underline and its left-click opening, and setVisible with showEvent centres the box on the
 * screen.
 */
#include "shared/ui/About_form.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include "shared/Clock.h"
#include "shared/ui/HelpOpener.h"
#include "shared/ui/UiFont.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Only the width stays: FormActivate fixes the final height to fit the contents.
constexpr int ClientWidth = 434;
constexpr int ClientHeight = 200;
constexpr int Margin = 8;            // window edge to group box
constexpr int GroupPadding = 10;     // group box edge to its contents
constexpr int GroupTop = 20;         // below the group box frame
constexpr int TextGap = 10;          // image to name, name to rights line, contents to group bottom
constexpr int LinkGap = 2;           // rights line to link
constexpr int ButtonGap = 5;         // group box to button, button to window bottom
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;

// The height a label's text needs when word-wrapped to width, measured with its font.
int WrappedHeight(const QLabel &label, int width)
{
    // A zero-height rectangle with word wrap: the width is fixed and the height returned is what
    // the wrapped lines fill.
    return QFontMetrics(label.font())
        .boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap | Qt::AlignLeft, label.text())
        .height();
}

} // namespace

TAboutBox::TAboutBox(QWidget *aOwner, int aIconSize, const TVersionInfo &info,
                     const IClock *clock, std::optional<QIcon> icon)
    : QDialog(aOwner), fIconSize(aIconSize), fInfo(info), fClock(clock ? clock : &SystemClock()),
      fIcon(icon ? *icon : QApplication::windowIcon())
{
    setObjectName(u"AboutBox"_s);
    setWindowTitle(u"About"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    // Set before the labels exist, so they inherit it and WrappedHeight measures with it.
    setFont(UiFont(UiFontPoints));
    resize(ClientWidth, ClientHeight);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    Image1 = new QLabel(GroupBox1);
    Image1->setObjectName(u"Image1"_s);
    Image1->setAlignment(Qt::AlignCenter);
    ProductName = new QLabel(GroupBox1);
    ProductName->setObjectName(u"ProductName"_s);
    ProductName->setWordWrap(true);
    ProductName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont bold = ProductName->font();
    bold.setBold(true);
    ProductName->setFont(bold);
    lbRights = new QLabel(GroupBox1);
    lbRights->setObjectName(u"lbRights"_s);
    lbRights->setWordWrap(true);
    lbRights->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbwww = new QLabel(GroupBox1);
    lbwww->setObjectName(u"lbwww"_s);
    lbwww->setText(MakerWebAddress());
    lbwww->setCursor(Qt::PointingHandCursor);
    QPalette linkPalette = lbwww->palette();
    // A plain label painted in the palette's link colour; opening is done by the event filter, not
    // by a rich-text link.
    linkPalette.setColor(QPalette::WindowText, linkPalette.color(QPalette::Link));
    lbwww->setPalette(linkPalette);
    lbwww->installEventFilter(this);

    OKButton = new QPushButton(u"OK"_s, this);
    OKButton->setObjectName(u"OKButton"_s);
    OKButton->setDefault(true);
    OKButton->resize(ButtonWidth, ButtonHeight);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    // Laid out once before the first show, so the centring sees the dialog's real size.
    FormActivate();
}

bool TAboutBox::event(QEvent *e)
{
    // Each activation refills the texts and redoes the layout, so the year follows the clock's
    // today.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(e);
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == lbwww) {
        switch (e->type()) {
        case QEvent::Enter:
            SetLinkUnderline(true);
            break;
        case QEvent::Leave:
            SetLinkUnderline(false);
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
                lbwwwClick();
            break;
        default:
            break;
        }
    }
    // Events are passed on in every case; the filter only watches.
    return QDialog::eventFilter(watched, e);
}

// The box stands in the middle of the screen its owner is on, not over the owner: placed before it
// shows, and again once shown, when the window system has told the size of its frame.
void TAboutBox::setVisible(bool visible)
{
    // Only on the change from hidden to shown; hiding or a repeated show does not move the box.
    if (visible && !isVisible())
        CentreOnScreen();
    QDialog::setVisible(visible);
}

void TAboutBox::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    CentreOnScreen();
}

void TAboutBox::CentreOnScreen()
{
    // With no screen found, the box stays where it is.
    const QScreen *s = parentWidget() ? parentWidget()->screen() : screen();
    if (!s)
        return;
    // Before the first show the frame may not be known yet, which is why showEvent centres again.
    QRect frame = frameGeometry();
    frame.moveCenter(s->availableGeometry().center());
    move(frame.topLeft());
}

void TAboutBox::lbwwwClick()
{
    // fromUserInput adds a scheme to a bare host address.
    OpenUrlExternally(QUrl::fromUserInput(lbwww->text()));
}

void TAboutBox::SetLinkUnderline(bool on)
{
    QFont f = lbwww->font();
    f.setUnderline(on);
    lbwww->setFont(f);
}

void TAboutBox::FormActivate()
{
    ProductName->setText(fInfo.ProductName + u'\n' + u"wersja "_s + fInfo.ProductVersion);
    lbRights->setText(fInfo.LegalCopyright + u' ' + QString::number(fClock->Today().year()));

    int size = fIconSize;
    // A size below 1, or an icon that yields no pixmap, makes size 0. That hides the image and
    // starts the text at the group's padding.
    if (size >= 1) {
        const QPixmap pixmap = fIcon.isNull() ? QPixmap() : fIcon.pixmap(size, size);
        if (pixmap.isNull())
            size = 0;
        else
            Image1->setPixmap(pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        size = 0;
    }

    // Width 434 gives groupWidth 418; a 32-pixel icon gives nameLeft 52 and nameWidth 418 - 52 -
    // 10 = 356.
    const int groupWidth = width() - 2 * Margin;
    Image1->setGeometry(GroupPadding, GroupTop, size, size);
    Image1->setVisible(size > 0);
    const int nameLeft = size > 0 ? GroupPadding + size + TextGap : GroupPadding;
    const int nameWidth = groupWidth - nameLeft - GroupPadding;
    ProductName->setGeometry(nameLeft, GroupTop, nameWidth, WrappedHeight(*ProductName, nameWidth));

    // bottom() is the last pixel row, so +1 is the first row below it.
    const int rightsTop = ProductName->geometry().bottom() + 1 + TextGap;
    lbRights->setGeometry(nameLeft, rightsTop, nameWidth, WrappedHeight(*lbRights, nameWidth));
    const int linkTop = lbRights->geometry().bottom() + 1 + LinkGap;
    lbwww->setGeometry(nameLeft, linkTop, lbwww->sizeHint().width(), lbwww->sizeHint().height());

    // The contents end at the lower of the link and the image; the group adds TextGap beneath.
    int contentBottom = lbwww->geometry().bottom() + 1;
    if (size > 0)
        contentBottom = std::max(contentBottom, Image1->geometry().bottom() + 1);
    GroupBox1->setGeometry(Margin, Margin, groupWidth, contentBottom + TextGap);

    const int buttonTop = GroupBox1->geometry().bottom() + 1 + ButtonGap;
    OKButton->move((width() - OKButton->width()) / 2, buttonTop);
    // The width stays and the height ends ButtonGap below the button: a group bottom at 120 gives
    // buttonTop 126 and height 156.
    setFixedSize(width(), buttonTop + OKButton->height() + ButtonGap);
}
