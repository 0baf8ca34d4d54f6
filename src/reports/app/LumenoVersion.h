#pragma once

#include "shared/ui/ProgramSetup.h"
#include "shared/ui/VersionInfo.h"

// The version strings of the reports program.
TVersionInfo LumenoVersionInfo();

// How the reports program names itself: to the desktop as "lumeno"; its main window sets the title
// of its message boxes with its caption.
TProgramSetup LumenoProgramSetup();
