#pragma once

class QDialog;

// Fixed border, centred on the screen, the size its layout needs, and F1 for its help context.
void SetupFixedDialog(QDialog &dialog, int helpContext);
