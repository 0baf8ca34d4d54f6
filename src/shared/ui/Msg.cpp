/*
 * Routes every message box through Show. Show first hides the windows marked by GiveWayToMessages,
 * then either passes the request to the handler installed by a TOverride or builds a real box and
 * runs it modally. Error, Warning and Info offer only OK, while Confirm passes its buttons through
 * and returns the one chosen. TOverride saves the current handler and restores it when destroyed,
 * so overrides nest.
 */
#include "shared/ui/Msg.h"

#include <memory>

#include <QApplication>
#include <QMessageBox>

#include "shared/AppError.h"
#include "shared/ui/ProgramSetup.h"
#include "shared/ui/QtPolish.h"

namespace TMsg {
namespace {

THandler &Handler()
{
    static THandler handler;
    return handler;
}

constexpr const char *GivesWay = "pelvaroGivesWayToMessages";

void HidePassingWindows()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->property(GivesWay).toBool())
            window->hide();
    }
}

QMessageBox::StandardButton Show(TMsgKind kind, const QString &text, QWidget *parent,
                                 QMessageBox::StandardButtons buttons)
{
    // Passing windows are hidden even when a handler answers, so tests see the same hiding that
    // users do.
    HidePassingWindows();
    if (Handler())
        return Handler()(kind, text, buttons);
    const std::unique_ptr<QMessageBox> box = CreateBox(kind, text, parent, buttons);
    // A result of -1 is reported as Cancel rather than looked up among the buttons.
    if (box->exec() == -1)
        return QMessageBox::Cancel;
    return box->standardButton(box->clickedButton());
}

} // namespace

void GiveWayToMessages(QWidget &window)
{
    window.setProperty(GivesWay, true);
}

std::unique_ptr<QMessageBox> CreateBox(TMsgKind kind, const QString &text, QWidget *parent,
                                       QMessageBox::StandardButtons buttons)
{
    // Confirm keeps the Question icon set here; every other kind replaces it.
    QMessageBox::Icon icon = QMessageBox::Question;
    switch (kind) {
    case TMsgKind::Error:
        icon = QMessageBox::Critical;
        break;
    case TMsgKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case TMsgKind::Info:
        icon = QMessageBox::Information;
        break;
    case TMsgKind::Confirm:
        break;
    }
    auto box = std::make_unique<QMessageBox>(icon, ApplicationTitle(), text, buttons, parent);
    // Gives any standard button that still reads in English its Polish text, which matters when
    // Qt's translation was not loaded.
    PolishStandardButtons(*box);
    return box;
}

void Error(const QString &text, QWidget *parent)
{
    Show(TMsgKind::Error, text, parent, QMessageBox::Ok);
}

void Warning(const QString &text, QWidget *parent)
{
    Show(TMsgKind::Warning, text, parent, QMessageBox::Ok);
}

void Info(const QString &text, QWidget *parent)
{
    Show(TMsgKind::Info, text, parent, QMessageBox::Ok);
}

QMessageBox::StandardButton Confirm(const QString &text, QWidget *parent,
                                    QMessageBox::StandardButtons buttons)
{
    return Show(TMsgKind::Confirm, text, parent, buttons);
}

void ShowError(const std::exception &e, QWidget *parent)
{
    Error(ErrorText(e), parent);
}

TOverride::TOverride(THandler handler) : fPrevious(std::move(Handler()))
{
    Handler() = std::move(handler);
}

TOverride::~TOverride()
{
    Handler() = std::move(fPrevious);
}

} // namespace TMsg
