#pragma once

#include "VersionInfo.h"

// The version strings of the reports program.
TVersionInfo LumenoVersionInfo();
