#pragma once

// Raises the process priority where the system allows it; silently keeps it otherwise.
void RaiseProcessPriority();
