#pragma once

#include <functional>

#include <QString>
#include <QUrl>

// Opens an address with the system's default handler (browser, mail program).
void OpenUrlExternally(const QUrl &url);

// Replaces the default handler for the lifetime of the object (tests).
class TUrlOpenerOverride
{
public:
    using TOpener = std::function<void(const QUrl &)>;
    explicit TUrlOpenerOverride(TOpener opener);
    ~TUrlOpenerOverride();
    TUrlOpenerOverride(const TUrlOpenerOverride &) = delete;
    TUrlOpenerOverride &operator=(const TUrlOpenerOverride &) = delete;

private:
    TOpener fPrevious;
};

// Context 0 is the contents page of a program's help.
constexpr int HelpContents = 0;

// The page of a help context: the folder of the program's help pages ("lumeno", "sarvik") joined
// with "index.html" for the contents or "context-N.html". Throws TAppError when the help pages
// are not installed.
QString HelpPagePath(const QString &program, int context);

// Opens the page of a help context in the default browser.
void OpenHelp(const QString &program, int context);
