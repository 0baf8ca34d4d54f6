#pragma once

#include <optional>

#include <QDialog>
#include <QIcon>

#include "shared/ui/VersionInfo.h"

class IClock;
class QGroupBox;
class QLabel;
class QPushButton;

// The About box both programs show: icon, product name and version, rights line and the maker's
// web address; it lays itself out around the texts each time it is activated.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    // aIconSize 0 or less shows no icon. The icon is the program's own (the application icon)
    // unless one is given; a null icon is shown as none.
    TAboutBox(QWidget *aOwner, int aIconSize, const TVersionInfo &info = ProgramVersionInfo(),
              const IClock *clock = nullptr, std::optional<QIcon> icon = std::nullopt);

    void FormActivate();
    void setVisible(bool visible) override;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void lbwwwClick();
    void SetLinkUnderline(bool on);
    void CentreOnScreen();

    int fIconSize;
    TVersionInfo fInfo;
    const IClock *fClock;
    QIcon fIcon;
    QGroupBox *GroupBox1;
    QLabel *Image1;
    QLabel *ProductName;
    QLabel *lbRights;
    QLabel *lbwww;
    QPushButton *OKButton;
};
