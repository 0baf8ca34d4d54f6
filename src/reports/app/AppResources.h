#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// Registers the program's images; safe to call more than once.
void InitLumenoResources();

// The red close glyph of the report tabs ("TABCLOSEUP"), 14 x 14, loaded once for all strips.
const QImage &TabCloseGlyph();

// A button image of the program by name ("MonthReport", "ZoomIn", ...).
QIcon LumenoIcon(const QString &name);
