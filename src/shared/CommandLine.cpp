/*
 * Builds each program's command line by registering options and positional arguments both with a
 * QCommandLineParser and in its own lists. The Polish help text is laid out from those lists, with
 * descriptions wrapped in a fixed column. Process parses the arguments and either returns an exit
 * code after writing help, version or a usage error, or returns nothing so the program goes on.
 * All output is written as UTF-8 and flushed at once.
 */
#include "shared/CommandLine.h"

#include <array>
#include <cstdio>
#include <utility>

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

// Column at which option and argument descriptions start in the help text.
constexpr int HelpColumn = 30;
constexpr auto HelpOption = u"help";
constexpr auto VersionOption = u"version";

// What QGuiApplication and QApplication take from the command line; a session manager restarts
// the tray program with -session.
struct TQtOption
{
    const char16_t *Name;
    bool TakesValue;
};
// AcceptQtGuiOptions registers these as hidden options; TakesValue tells the parser whether the
// next word belongs to the option.
constexpr std::array<TQtOption, 15> QtGuiOptions{{
    {u"platform", true}, {u"platformpluginpath", true}, {u"platformtheme", true}, {u"plugin", true},
    {u"qwindowgeometry", true}, {u"qwindowicon", true}, {u"qwindowtitle", true}, {u"reverse", false},
    {u"session", true}, {u"display", true}, {u"geometry", true}, {u"style", true}, {u"stylesheet", true},
    {u"widgetcount", false}, {u"qmljsdebugger", true},
}};

// Flushing after every write keeps text sent to stdout and stderr in the order it was written.
void WriteTo(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

QString ProgramVersionText(const QString &program)
{
    return u"%1 (Pelvaro) %2"_s.arg(program, QStringLiteral(PELVARO_VERSION));
}

QString WrapText(const QString &text, int indent)
{
    QString out;
    // column counts characters as if indent characters already stood before the first word,
    // because the caller has placed them there.
    int column = indent;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        // A word moves to a new line indented by indent spaces only when the line already holds a
        // word and this word would pass HelpWidth. A word too long for any line stays alone on its
        // own line.
        if (column > indent && column + 1 + word.size() > HelpWidth) {
            out += u'\n' + QString(indent, u' ');
            column = indent;
        } else if (!out.isEmpty()) {
            out += u' ';
            ++column;
        }
        out += word;
        column += int(word.size());
    }
    return out;
}

QString OptionSyntax(const QCommandLineOption &option)
{
    QStringList names;
    // One-letter names get one dash and longer names get two, joined by commas, as in "-h,
    // --help".
    for (const QString &name : option.names())
        names << (name.size() == 1 ? u"-"_s : u"--"_s) + name;
    QString text = names.join(u", "_s);
    if (!option.valueName().isEmpty())
        text += u" <"_s + option.valueName() + u'>';
    return text;
}

QString OptionsHelpText(const QList<QCommandLineOption> &options, int column)
{
    QString text;
    for (const QCommandLineOption &option : options) {
        if (option.flags().testFlag(QCommandLineOption::HiddenFromHelp))
            continue;
        const QString syntax = OptionSyntax(option);
        // The syntax is padded to the description column. When it reaches that width, the
        // description starts on the next line, indented to the column.
        text += u"  "_s + syntax.leftJustified(column - 2) +
                (syntax.size() >= column - 2 ? u"\n"_s + QString(column, u' ') : QString()) +
                WrapText(option.description(), column) + u'\n';
    }
    return text;
}

QString PolishParseError(const QCommandLineParser &parser)
{
    // Unknown options are reported first, and only the first one is named, with the dash form
    // OptionSyntax would give it.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return u"Nieznana opcja: %1"_s.arg((unknown.first().size() == 1 ? u"-"_s : u"--"_s) + unknown.first());
    // Otherwise the first quoted name in Qt's error text is reported as an option given without
    // its value. Any other failure gets the generic message.
    static const QRegularExpression quoted(u"'([^']*)'"_s);
    const QRegularExpressionMatch m = quoted.match(parser.errorText());
    if (m.hasMatch())
        return u"Brak wartości opcji %1"_s.arg(m.captured(1));
    return u"Nieprawidłowy wiersz poleceń."_s;
}

TProgramCommandLine::TProgramCommandLine(const QString &program, const QString &description)
    : fProgram(program), fDescription(description)
{
    // -platform, -session: Qt's own options are words after one dash.
    fParser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // -h and --help are one option, so either of them sets it.
    Add(QCommandLineOption({u"h"_s, QString::fromUtf16(HelpOption)}, u"Pokazuje ten opis i kończy pracę."_s));
    Add(QString::fromUtf16(VersionOption), u"Pokazuje wersję programu i kończy pracę."_s);
}

void TProgramCommandLine::Add(const QCommandLineOption &option)
{
    fParser.addOption(option);
    fOptions << option;
}

void TProgramCommandLine::Add(const QString &name, const QString &description, const QString &valueName)
{
    Add(QCommandLineOption(name, description, valueName));
}

void TProgramCommandLine::AddArgument(const QString &name, const QString &description)
{
    fParser.addPositionalArgument(name, description);
    fArguments.append({name, description});
}

void TProgramCommandLine::AcceptQtGuiOptions()
{
    for (const TQtOption &qt : QtGuiOptions) {
        // The value name "x" only makes the parser take a value; because the option is hidden, it
        // never shows in the help.
        QCommandLineOption option(QString::fromUtf16(qt.Name), QString(), qt.TakesValue ? u"x"_s : QString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        Add(option);
    }
}

// Returns the exit code when the program must stop now, or nullopt when it should go on. Help
// takes precedence over version, and both are checked only after a successful parse.
std::optional<int> TProgramCommandLine::Process(const QStringList &arguments)
{
    if (!fParser.parse(arguments))
        return UsageError(PolishParseError(fParser));
    if (fParser.isSet(QString::fromUtf16(HelpOption))) {
        WriteStdout(HelpText());
        return ExitOk;
    }
    if (fParser.isSet(QString::fromUtf16(VersionOption))) {
        WriteStdout(ProgramVersionText(fProgram) + u'\n');
        return ExitOk;
    }
    // Fewer positional arguments than declared are accepted. Only extra ones are refused, and the
    // first extra one is named.
    if (fParser.positionalArguments().size() > fArguments.size())
        return UsageError(u"Nieoczekiwany argument: %1"_s.arg(fParser.positionalArguments().at(fArguments.size())));
    return std::nullopt;
}

int TProgramCommandLine::UsageError(const QString &message) const
{
    // For program "x" and message "m", this writes "x: m (opis: x --help)".
    WriteStderr(u"%1: %2 (opis: %1 --help)\n"_s.arg(fProgram, message));
    return ExitUsage;
}

QString TProgramCommandLine::HelpText() const
{
    QString usage = fProgram + u" [opcje]"_s;
    for (const auto &argument : fArguments)
        usage += u" <"_s + argument.first + u'>';
    QString text =
        u"Użycie: %1\n\n%2\n\nOpcje:\n"_s.arg(usage, WrapText(fDescription)) + OptionsHelpText(fOptions, HelpColumn);
    if (!fArguments.isEmpty()) {
        text += u"\nArgumenty:\n"_s;
        for (const auto &[name, description] : fArguments)
            text += u"  "_s + QString(u'<' + name + u'>').leftJustified(HelpColumn - 2) +
                    WrapText(description, HelpColumn) + u'\n';
    }
    return text;
}

QStringList ArgumentsOf(int argc, char **argv)
{
    QStringList args;
    // Each argument, including the program name at index 0, is decoded with the local 8-bit
    // encoding.
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

void WriteStdout(const QString &text)
{
    WriteTo(stdout, text);
}

void WriteStderr(const QString &text)
{
    WriteTo(stderr, text);
}
