#pragma once

#include <QString>

// The running program's own version strings; each program sets them once at start.
struct TVersionInfo
{
    QString ProductName;
    QString ProductVersion;
    QString LegalCopyright;
};

void SetProgramVersionInfo(const TVersionInfo &info);
const TVersionInfo &ProgramVersionInfo();

// The maker's web address, a setting of the build.
QString MakerWebAddress();
