#pragma once

#include <QIODevice>
#include <QStringList>

#include "reports/cli/CliSupport.h"

// Runs one command line of lumeno-cli (the arguments after the program name), writing the report
// to out (UTF-8) and progress and errors to err. Returns the exit status: ExitOk, ExitError (one
// Polish line on err), ExitUsage, or ExitNotIntact from verify.
int RunLumenoCli(const QStringList &args, QIODevice &out, QIODevice &err, const TCliEnvironment &env = {});

// True when the command line asks for a PDF file, which needs the graphics part of Qt.
bool WantsPdf(const QStringList &args);
