/*
 * Keeps the program's version strings in one process-wide object, which SetProgramVersionInfo
 * overwrites and ProgramVersionInfo returns by reference.
 */
#include "shared/ui/VersionInfo.h"

namespace {

TVersionInfo &Stored()
{
    static TVersionInfo info;
    return info;
}

} // namespace

void SetProgramVersionInfo(const TVersionInfo &info)
{
    Stored() = info;
}

const TVersionInfo &ProgramVersionInfo()
{
    return Stored();
}

QString MakerWebAddress()
{
    return QStringLiteral(PELVARO_WEB_ADDRESS);
}
