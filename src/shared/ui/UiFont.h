#pragma once

#include <QFont>

// The programs' window font: Tahoma, or where it is missing the narrow Liberation Sans (metric
// twin of Arial), then DejaVu Sans, so that captions fit the buttons sized for Tahoma.
constexpr int UiFontPoints = 8;

QFont UiFont(int points = UiFontPoints, bool bold = false);
