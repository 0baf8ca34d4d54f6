#include "shared/ui/Msg.h"

#include <QApplication>

#include "shared/AppError.h"

namespace TMsg {
namespace {

THandler &Handler()
{
    static THandler handler;
    return handler;
}

QMessageBox::StandardButton Show(TMsgKind kind, const QString &text, QWidget *parent,
                                 QMessageBox::StandardButtons buttons)
{
    if (Handler())
        return Handler()(kind, text, buttons);
    const QString title = QGuiApplication::applicationDisplayName();
    switch (kind) {
    case TMsgKind::Error:
        return QMessageBox::critical(parent, title, text, buttons);
    case TMsgKind::Warning:
        return QMessageBox::warning(parent, title, text, buttons);
    case TMsgKind::Info:
        return QMessageBox::information(parent, title, text, buttons);
    case TMsgKind::Confirm:
        break;
    }
    return QMessageBox::question(parent, title, text, buttons);
}

} // namespace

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
