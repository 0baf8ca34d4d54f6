#pragma once

#include <exception>
#include <functional>
#include <memory>

#include <QMessageBox>
#include <QString>

class QWidget;

enum class TMsgKind { Error, Warning, Info, Confirm };

// Every message box of the programs goes through here, so a test can pre-set the answers.
namespace TMsg {

void Error(const QString &text, QWidget *parent = nullptr);
void Warning(const QString &text, QWidget *parent = nullptr);
void Info(const QString &text, QWidget *parent = nullptr);
// Yes, No or Cancel (or whichever of the given buttons the user chose).
QMessageBox::StandardButton Confirm(const QString &text, QWidget *parent = nullptr,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Yes
                                        | QMessageBox::No | QMessageBox::Cancel);

// The box Error, Warning, Info or Confirm shows: the application title as caption, the kind's
// icon and the buttons in Polish.
std::unique_ptr<QMessageBox> CreateBox(TMsgKind kind, const QString &text, QWidget *parent,
                                       QMessageBox::StandardButtons buttons);

// Marks a passing window (a "Czekaj..." window) that gives way to any message box: it is hidden
// before the box shows, so it cannot stay behind it or outlive the step that showed it.
void GiveWayToMessages(QWidget &window);

// The program's standard error display.
void ShowError(const std::exception &e, QWidget *parent = nullptr);

using THandler = std::function<QMessageBox::StandardButton(TMsgKind, const QString &text,
                                                           QMessageBox::StandardButtons)>;

// Replaces the boxes for the lifetime of the object (tests); restores the previous handler after.
class TOverride
{
public:
    explicit TOverride(THandler handler);
    ~TOverride();
    TOverride(const TOverride &) = delete;
    TOverride &operator=(const TOverride &) = delete;

private:
    THandler fPrevious;
};

} // namespace TMsg

// Runs f and shows any exception it throws in the standard error display; nothing escapes into
// Qt's event loop. Returns false when f threw.
template<typename F>
bool RunGuarded(F &&f, QWidget *parent = nullptr)
{
    try {
        f();
        return true;
    } catch (const std::exception &e) {
        TMsg::ShowError(e, parent);
    }
    return false;
}
