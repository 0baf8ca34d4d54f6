#pragma once

#include <QStringList>
#include <QStringView>

class TCliContext;

// Each command takes the arguments after its name and returns the exit status; errors leave as
// TAppError (TCliUsageError for a command line it cannot understand).
using TCliCommandFn = int (*)(TCliContext &context, const QStringList &args);

struct TCliCommand
{
    QStringView Name;
    QStringView Summary;
    TCliCommandFn Run;
};

int RunMediaCommand(TCliContext &context, const QStringList &args);
int RunInfoCommand(TCliContext &context, const QStringList &args);
int RunPeriodicCommand(TCliContext &context, const QStringList &args);
int RunTotalCommand(TCliContext &context, const QStringList &args);
int RunBrowseCommand(TCliContext &context, const QStringList &args);
int RunSearchCommand(TCliContext &context, const QStringList &args);
int RunVerifyCommand(TCliContext &context, const QStringList &args);
int RunExportCommand(TCliContext &context, const QStringList &args);
int RunSummaryCommand(TCliContext &context, const QStringList &args);
