#pragma once

#include <QString>

#include "reports/cli/CliPdfModule.h"

// The entry points of the PDF module.
struct TPdfModule
{
    TPdfApplicationMaker MakeApplication = nullptr;
    TPdfWriter Write = nullptr;
};

// Loads the PDF module, moduleName, from programFolder or else from the installation's private
// folder, privateFolder relative to programFolder; never from the current folder or a path the
// environment names. The module stays loaded until the program ends. Throws TAppError in Polish,
// naming the file and what to do.
TPdfModule LoadPdfModule(const QString &programFolder, const QString &privateFolder, const QString &moduleName);

// The folder of the running program, asked of the system, so that it is known before the
// application object is; empty when the system cannot tell.
QString ProgramFolder();
