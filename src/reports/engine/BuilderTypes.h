#pragma once

#include <functional>

#include <QString>
#include <QStringView>

// Called with the items handled so far and their total; returning false stops the work. Screens
// keep their window alive in it; the command-line tool draws a progress bar.
using TProgressFn = std::function<bool(int done, int total)>;

// Takes the lines of a text as a builder writes them, one after another.
using TLineSink = std::function<void(const QString &line)>;

// The text every builder writes for a stop by the user.
inline constexpr QStringView InterruptedText = u"Przerwane przez użytkownika.";
inline constexpr QStringView NoSalesText = u"Brak sprzedaży wg wybranych kryteriów";
