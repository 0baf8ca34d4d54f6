#include "shared/TerminalIO.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

bool IsTerminal(std::FILE *stream)
{
    return ::_isatty(::_fileno(stream)) != 0;
}

void PrepareConsole()
{
    ::SetConsoleOutputCP(CP_UTF8);
    // The program writes "\n" itself; no translation into CR LF behind its back.
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}
