#pragma once

#include "shared/ui/VersionInfo.h"

// The version strings of the reports program.
TVersionInfo LumenoVersionInfo();
