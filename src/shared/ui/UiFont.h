#pragma once

#include <QFont>

// The programs' window font: Tahoma, or where it is missing the narrow Liberation Sans (metric
// twin of Arial), then DejaVu Sans, so that captions fit the buttons sized for Tahoma. A family that
// draws a blank capital I (Wine's Tahoma and Liberation Sans) is passed over. Needs the application
// object.
constexpr int UiFontPoints = 8;

QFont UiFont(int points = UiFontPoints, bool bold = false);
