/*
 * Holds a fixed table of 48 goods and hands it out read-only. Each entry has a name, a price in
 * hundredths, a letter from A to E and a weighed flag. The entries mix long names, Polish letters,
 * quotes, percent signs, decimal commas, weighed and counted goods and every letter, so readers
 * meet many line shapes. The table is constexpr in an unnamed namespace, so only ItemCatalog
 * reaches it. Its order never changes, so an index picks the same item on every run.
 */
#include "printout/ItemCatalog.h"

#include <array>

namespace {

// Names mix Polish letters, digits, commas, brackets and signs, and a few are too long to share
// their line with the quantity, so readers meet every shape of a sale line.
constexpr std::array<TCatalogItem, 48> Catalog = {{
    {u"Chleb żytni (500g)", 649, u'C', false},
    {u"Bułka kajzerka", 79, u'C', false},
    {u"Masło ekstra 82%", 899, u'C', false},
    {u"Mleko UHT 3,2% 1l", 389, u'C', false},
    {u"Ser żółty gouda", 3290, u'C', true},
    {u"Jabłka Szampion", 549, u'C', true},
    {u"Ziemniaki młode", 399, u'C', true},
    {u"Pomidory malinowe", 1599, u'C', true},
    {u"Jaja kurze M 10 szt.", 1299, u'C', false},
    {u"Twaróg półtłusty 250g", 459, u'C', false},
    {u"Kiełbasa śląska", 2790, u'C', true},
    {u"Szynka wędzona plastry 150g", 999, u'C', false},
    {u"Mąka pszenna typ 450 1kg", 379, u'C', false},
    {u"Cukier biały 1kg", 429, u'C', false},
    {u"Ryż długoziarnisty 4x100g", 549, u'C', false},
    {u"Makaron świderki 500g", 479, u'C', false},
    {u"Woda mineralna 1,5l", 219, u'C', false},
    {u"Sok jabłkowy 100% 1l", 599, u'C', false},
    {u"Kawa - 100% arabika 500g", 3499, u'A', false},
    {u"Herbata czarna 100 torebek", 1299, u'A', false},
    {u"Czekolada gorzka 70%", 699, u'A', false},
    {u"Cukierki krówki", 2599, u'A', true},
    {u"Piwo jasne pełne 0,5l", 459, u'A', false},
    {u"Wino czerwone wytrawne 0,75l", 3299, u'A', false},
    {u"Płyn do mycia naczyń cytrynowy 1000ml", 899, u'A', false},
    {u"Proszek do prania kolor 1,5kg", 2999, u'A', false},
    {u"Papier toaletowy 8 rolek", 1599, u'A', false},
    {u"Ręcznik papierowy 2 rolki", 799, u'A', false},
    {u"Szampon przeciwłupieżowy 400ml", 1899, u'A', false},
    {u"Pasta do zębów 75ml", 749, u'A', false},
    {u"Bateria AA LR6 4 szt.", 1499, u'A', false},
    {u"Żarówka LED E27 9W", 1199, u'A', false},
    {u"Torba foliowa", 49, u'A', false},
    {u"Zapałki 10 pudełek", 399, u'A', false},
    {u"Świeca zapachowa \"Wanilia\"", 1999, u'A', false},
    {u"Kawa rozpuszczalna 200g", 2899, u'A', false},
    {u"Ciastka owsiane 150g", 549, u'B', false},
    {u"Sałatka jarzynowa", 2490, u'B', true},
    {u"Pierogi ruskie", 3190, u'B', true},
    {u"Obiad dnia", 2800, u'B', false},
    {u"Kawa mała czarna", 900, u'B', false},
    {u"Usługa gastronomiczna", 1500, u'B', false},
    {u"Dostawa do domu", 999, u'B', false},
    {u"Książka \"Pan Tadeusz\"", 3490, u'C', false},
    {u"Czasopismo tygodnik", 899, u'D', false},
    {u"Eksport usługi - serwis", 15000, u'D', false},
    {u"Usługa pocztowa", 850, u'E', false},
    {u"Opłata za zwrot butelki", 50, u'E', false},
}};

} // namespace

// The span views the static array, so it stays valid for the whole program and covers all 48
// entries in table order; editing the table changes what every caller sees.
std::span<const TCatalogItem> ItemCatalog()
{
    return Catalog;
}
