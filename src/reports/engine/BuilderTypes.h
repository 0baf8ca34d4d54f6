#pragma once

#include <functional>

#include <QStringView>

// Called with the items handled so far and their total; returning false stops the work. Screens
// keep their window alive in it; the command-line tool draws a progress bar.
using TProgressFn = std::function<bool(int done, int total)>;

// The text every builder writes for a stop by the user.
inline constexpr QStringView InterruptedText = u"Przerwane przez użytkownika.";
inline constexpr QStringView NoSalesText = u"Brak sprzedaży wg wybranych kryteriów";
