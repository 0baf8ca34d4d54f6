#pragma once

#include <QtGlobal>

// Adler-32 of RFC 1950 over length bytes at data: second sum * 65536 + first sum.
quint32 Adler32(const void *data, qsizetype length);
