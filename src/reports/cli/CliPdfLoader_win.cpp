/*
 * Asks Windows for the running executable's path and returns its folder, or empty on failure.
 */
#include "reports/cli/CliPdfLoader.h"

#include <vector>

#include <QFileInfo>

#include <windows.h>

namespace {

constexpr DWORD LongestPath = 32768;

} // namespace

QString ProgramFolder()
{
    std::vector<wchar_t> path(LongestPath);
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), LongestPath);
    // Zero means the call failed, and a length reaching the buffer size means the path was cut
    // short; both give an empty result.
    if (length == 0 || length >= LongestPath)
        return {};
    return QFileInfo(QString::fromWCharArray(path.data(), static_cast<qsizetype>(length))).absolutePath();
}
