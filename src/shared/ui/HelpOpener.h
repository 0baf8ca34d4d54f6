#pragma once

#include <functional>

#include <QString>
#include <QUrl>

class QWidget;

// Opens an address with the system's default handler (browser, mail program); false when there
// is none that takes it.
bool OpenUrlExternally(const QUrl &url);

// Replaces the default handler for the lifetime of the object (tests); handled is what the
// replacement answers, false standing for a desktop without a browser.
class TUrlOpenerOverride
{
public:
    using TOpener = std::function<void(const QUrl &)>;
    explicit TUrlOpenerOverride(TOpener opener, bool handled = true);
    ~TUrlOpenerOverride();
    TUrlOpenerOverride(const TUrlOpenerOverride &) = delete;
    TUrlOpenerOverride &operator=(const TUrlOpenerOverride &) = delete;

private:
    std::function<bool(const QUrl &)> fPrevious;
};

// Context 0 is the contents page of a program's help.
constexpr int HelpContents = 0;

// The page of a help context: the folder of the program's help pages ("lumeno", "sarvik") joined
// with "index.html" for the contents or "context-N.html". Throws TAppError when the help pages
// are not installed.
QString HelpPagePath(const QString &program, int context);

// Opens the page of a help context in the default browser, or, when no browser takes it, in the
// program's own help window (the pages are plain HTML).
void OpenHelp(const QString &program, int context);

// The program's own help window showing page (frmHelpViewer, not modal, freed when closed).
QWidget *ShowHelpViewer(const QString &page, QWidget *parent);
