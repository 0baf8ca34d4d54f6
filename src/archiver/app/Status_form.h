#pragma once

#include <QWidget>

class QIcon;
class QLabel;
class QMenu;
class QPushButton;

// The archiver's small window for desktops without a notification area: the status picture, what
// it means, and the tray's own menu behind a button (and the right mouse button). Closing it
// asks whether to end the archiving: without a tray nothing else would show the program again.
class TfrmStatus : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmStatus(QMenu *menu, QWidget *parent = nullptr);

    void ShowState(const QIcon &picture, const QString &text, const QString &details);
    // Brings the window up, restored and in front.
    void Present();
    // The program ends: the window closes instead of minimising.
    void CloseForGood();

Q_SIGNALS:
    // The user closed the window and confirmed the end of the archiving.
    void QuitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QMenu *fMenu;
    bool fEnding = false;
    QLabel *imgStatus = nullptr;
    QLabel *lbStatus = nullptr;
    QLabel *lbDetails = nullptr;
    QPushButton *btnMenu = nullptr;
};
