#pragma once

#include <QtGlobal>

// The most text a tab of Lumeno is given, in characters (a byte of a stored copy is about one):
// the lines and the tab's document cost several bytes for each, and the program keeps within
// about 1.5 GB whatever range or period is chosen.
inline constexpr qint64 ScreenTextLimit = 120'000'000;

// Throws TAppError in Polish, before anything is built, when a browse would read more bytes of
// report files than a tab can show.
void RequireScreenBrowseSize(qint64 reportBytes);

// Throws TAppError in Polish when a search result has grown past what a tab can show.
void RequireScreenResultSize(qint64 resultChars);
