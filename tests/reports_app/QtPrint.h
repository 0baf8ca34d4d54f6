#pragma once

#include <ostream>

#include <QString>

// Readable failure messages for Qt strings (and, through them, string lists).
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
