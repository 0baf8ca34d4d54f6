#pragma once

#include <QStringList>

class QDialog;
class QWidget;

// The width a window needs to show its whole caption in a title bar, its buttons beside it.
int CaptionWidth(const QWidget &window);

// Where a folder browser starts: the first of candidates that is an existing folder, else the
// user's home folder (never a folder that is not there, such as a desktop the system lacks).
QString ExistingStartFolder(const QStringList &candidates);

// Fixed border, centred on the screen, the size its layout needs, and F1 for its help context.
void SetupFixedDialog(QDialog &dialog, int helpContext);
