#pragma once

#include <QDialog>

// "Czekaj...": a small window with a running marquee bar, shown while a screen is created.
class TfrmWait : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmWait(QWidget *parent = nullptr);
};
