#pragma once

#include <functional>
#include <optional>

#include <QString>

class QWidget;

// The system's folder browser: the chosen folder, or nothing when the user cancels.
std::optional<QString> ChooseFolder(QWidget *parent, const QString &title, const QString &start);

// Replaces the browser for the lifetime of the object (tests give a canned folder).
class TFolderPickerOverride
{
public:
    using TPicker = std::function<std::optional<QString>(const QString &title, const QString &start)>;
    explicit TFolderPickerOverride(TPicker picker);
    ~TFolderPickerOverride();
    TFolderPickerOverride(const TFolderPickerOverride &) = delete;
    TFolderPickerOverride &operator=(const TFolderPickerOverride &) = delete;

private:
    TPicker fPrevious;
};
