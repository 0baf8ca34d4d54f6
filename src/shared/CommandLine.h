#pragma once

#include <optional>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

// The command line every program shares: a Polish --help that does nothing else, --version, and
// any option or argument the program does not know ends it as a usage error.

constexpr int ExitOk = 0;
constexpr int ExitUsage = 2;

// "sarvikd (Pelvaro) 1.0.0": the program and the version of the system it belongs to.
QString ProgramVersionText(const QString &program);

// The text broken at spaces into lines that end by column HelpWidth where words allow, for a
// place that starts at column indent: every line after the first starts with indent spaces.
constexpr int HelpWidth = 79;
QString WrapText(const QString &text, int indent = 0);

// "-h, --help" or "--month <miesiąc>", as help lists an option.
QString OptionSyntax(const QCommandLineOption &option);
// The help lines of the options that are not hidden, descriptions from the given column.
QString OptionsHelpText(const QList<QCommandLineOption> &options, int column);
// Qt's English words about a command line it could not parse, said in Polish.
QString PolishParseError(const QCommandLineParser &parser);

class TProgramCommandLine
{
public:
    // description: the Polish paragraph --help prints under the usage line.
    TProgramCommandLine(const QString &program, const QString &description);

    void Add(const QCommandLineOption &option);
    void Add(const QString &name, const QString &description, const QString &valueName = {});
    // An argument that is not an option: help shows name with its description; the program then
    // takes at most as many as it declared.
    void AddArgument(const QString &name, const QString &description);
    // The options the Qt platform layer of a GUI program reads itself (-platform, -style,
    // -session from a session manager...): accepted and left to Qt, never shown in help.
    void AcceptQtGuiOptions();

    // Parses the whole command line, the program's name first. Returns the status to exit with
    // when the program must end now: ExitOk after the help or the version on stdout, ExitUsage
    // after a Polish usage error on stderr. Returns nothing when the program goes on.
    std::optional<int> Process(const QStringList &arguments);
    // Writes "program: message" and a pointer to --help on stderr; returns ExitUsage.
    int UsageError(const QString &message) const;

    bool IsSet(const QString &name) const { return fParser.isSet(name); }
    QString Value(const QString &name) const { return fParser.value(name); }
    QStringList Arguments() const { return fParser.positionalArguments(); }
    QString HelpText() const;

private:
    QString fProgram;
    QString fDescription;
    QList<QCommandLineOption> fOptions;
    QList<std::pair<QString, QString>> fArguments;
    QCommandLineParser fParser;
};

// The program's arguments before a QCoreApplication exists (a GUI program answers --help
// without a display): argv decoded as the system decodes it.
QStringList ArgumentsOf(int argc, char **argv);

// Writes text to stdout or stderr in UTF-8 and flushes it.
void WriteStdout(const QString &text);
void WriteStderr(const QString &text);
