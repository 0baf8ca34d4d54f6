#pragma once

#include <memory>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include "reports/app/PrintPreviewFrm.h"
#include "reports/app/ReportScreen.h"
#include "sample-archive/SampleArchive.h"
#include "shared/Clock.h"
#include "shared/TDF_Params_class.h"
#include "shared/ui/Msg.h"

// Readable failure messages for Qt strings.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// A small generated archive in a temporary folder, the settings in an INI file beside it, the
// preview window and a panel the screen is placed in; message boxes answered from a script.
class ScreensFixture : public ::testing::Test
{
protected:
    struct TShownMessage
    {
        TMsgKind Kind;
        QString Text;
    };

    ScreensFixture();
    ~ScreensFixture() override;

    // Adds media of one printer (from its own seed) to the archive; small files.
    TSampleArchive AddPrinter(int media, int daysPerMedium, quint64 seed, bool secondCurrency = false);
    QString ArchiveRoot() const;

    TDF_Params &Params() { return *fParams; }
    // Settings as stored in the INI file (after the screen's WriteParams).
    std::unique_ptr<QSettings> StoredSettings() const;
    TScreenContext Context();
    TfrmPrintPreview &Preview() { return *fPreview; }
    const IClock &Clock() const { return fClock; }

    // The answer the next confirmation gets; every box shown is recorded.
    QMessageBox::StandardButton fAnswer = QMessageBox::Yes;
    QList<TShownMessage> fMessages;

    static QStringList Items(const QComboBox *box);
    // Chooses entry text of box as the user would (the list's activation handler runs).
    static void Choose(QComboBox *box, const QString &text);
    // Runs click while a modal preview opens; closes it and returns whether it was shown.
    bool ClosesPreview(const std::function<void()> &click);

    QTemporaryDir fDir;
    TFixedClock fClock;
    std::unique_ptr<TDF_Params> fParams;
    std::unique_ptr<TfrmPrintPreview> fPreview;
    std::unique_ptr<QWidget> fPanel;
    std::unique_ptr<TMsg::TOverride> fBoxes;
};

template <typename T>
T *Find(const QObject *root, const QString &name)
{
    T *w = root->findChild<T *>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}
