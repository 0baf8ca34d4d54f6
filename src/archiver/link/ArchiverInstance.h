#pragma once

#include <QString>

// One archiver per computer: the tray program and sarvikd hold the same lock.
inline constexpr auto ArchiverSemaphoreName = u"Sarvik - Vorn Tervio 38KX";
inline constexpr auto ArchiverAlreadyRunning =
    u"Program archiwizujący do drukarki fiskalnej Vorn Tervio 38KX już jest uruchomiony na tym komputerze.";

// The lock file in the system's temporary folder named after the semaphore.
QString ArchiverLockPath();
