#pragma once

#include "shared/ui/ProgramSetup.h"
#include "shared/ui/VersionInfo.h"

// The version strings of the archiver.
TVersionInfo SarvikVersionInfo();

// How the archiver names itself: to the desktop as "sarvik", to the user (message boxes) by its
// product name.
TProgramSetup SarvikProgramSetup();

// The folder name of the archiver's help pages and its help contexts.
inline constexpr auto SarvikHelp = u"sarvik";
constexpr int HelpContextOptions = 3;
constexpr int HelpContextCopyDisk = 4;
constexpr int HelpContextCardCopy = 5;
