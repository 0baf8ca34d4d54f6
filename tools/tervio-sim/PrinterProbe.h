#pragma once

#include <QStringList>

#include "tervio-sim/PrinterSession.h"

class IPrinterPort;

// Sends the edge cases of the link to a freshly started archiver (no task run yet): frames split,
// left incomplete or too long, unknown and silent commands, refused checks, bad checksums, the
// answers 0x7FFF rebuilds, and a disk key over a range with a missing report. Every answer is
// compared byte for byte with the one the printer expects; each difference is one entry of the
// result, which is empty when the archiver answered everything as expected. Works in the medium
// options.DiskNumber of options.CashRegister, which it opens.
QStringList RunProtocolProbe(IPrinterPort &port, const TSessionOptions &options);
