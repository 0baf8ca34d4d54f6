#pragma once

#include <QString>

#include "shared/TDF_Params_class.h"

// The installation settings that a first start of the archiver asks for: the printer's frame key,
// the archive folder and the serial port.
struct TFirstStartChoice
{
    QString FrameKey;            // 16 printable ASCII characters, as configured in the printer
    QString ArchiveDirectory;
    QString ComPort;             // empty: chosen later in the options dialog
};

// Why the key cannot be used, in Polish (length, characters); empty when it can. Never repeats the key.
QString FrameKeyProblem(const QString &key);

// Creates the archive folder with its parents when missing and checks that a file can be written
// in it; throws TAppError with a Polish message naming the folder otherwise.
void PrepareArchiveFolder(const QString &folder);

// Stores the key, the folder and the port in one write of the settings store: all three or none.
// The settings file is made readable by its owner only before the key goes in. Throws TAppError
// (the store cannot be written, or the key or folder is refused) and then nothing has changed.
void StoreFirstStart(const TFirstStartChoice &choice, const TParamsEnvironment &env);
