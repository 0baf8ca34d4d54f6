#pragma once

#include <span>

#include <QChar>

// The goods a virtual shop sells; prices in hundredths, weighed goods priced per kilogram.
struct TCatalogItem
{
    const char16_t *Name;
    qint64 Price;
    char16_t Letter;
    bool Weighed;
};

std::span<const TCatalogItem> ItemCatalog();
