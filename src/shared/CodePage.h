#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1250, the code page of every byte on disk and on the wire. The five bytes the code
// page leaves undefined map to the control characters of the same value, so decoding never
// loses a byte.
QString FromCp1250(QByteArrayView bytes);

// Characters the code page cannot hold become '?'; *lossless (when given) says whether any did.
QByteArray ToCp1250(QStringView text, bool *lossless = nullptr);
