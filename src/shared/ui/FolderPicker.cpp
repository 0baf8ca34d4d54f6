/*
 * Asks the user for a folder through Qt's directory dialog, unless a TFolderPickerOverride has put
 * a replacement in the shared picker slot. Overrides nest, because each one puts back the picker
 * it displaced when it is destroyed.
 */
#include "shared/ui/FolderPicker.h"

#include <QDir>
#include <QFileDialog>

namespace {

TFolderPickerOverride::TPicker &Picker()
{
    static TFolderPickerOverride::TPicker picker;
    return picker;
}

} // namespace

std::optional<QString> ChooseFolder(QWidget *parent, const QString &title, const QString &start)
{
    // A replacement picker answers without any dialog, so parent is not used on this path.
    if (Picker())
        return Picker()(title, start);
    const QString dir = QFileDialog::getExistingDirectory(parent, title, start);
    // The dialog returns an empty string when the user cancels.
    if (dir.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(dir);
}

TFolderPickerOverride::TFolderPickerOverride(TPicker picker) : fPrevious(std::move(Picker()))
{
    Picker() = std::move(picker);
}

TFolderPickerOverride::~TFolderPickerOverride()
{
    Picker() = std::move(fPrevious);
}
