/*
 * Picks the main window's idle text in one of three ways: the reports folder's error message, a
 * no-media message, or the hint to choose a report from the button bar or the "Raporty" menu.
 */
#include "reports/app/WelcomeText.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include "reports/engine/ReportsFolder.h"
#include "shared/ArchiveLayout.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// True as soon as any immediate subfolder name parses as a medium folder name; files and deeper
// folders are not looked at.
bool HoldsMedium(const QString &folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return std::any_of(names.cbegin(), names.cend(),
                       [](const QString &name) { return ParseMediumFolderName(name).has_value(); });
}

} // namespace

QString WelcomeText(const QString &reportsFolder, const QString &defaultFolder)
{
    // The default folder appears with the archiver's first copy; until then it holds no medium.
    const bool notMadeYet = reportsFolder == defaultFolder && !QFileInfo::exists(reportsFolder);
    if (!notMadeYet) {
        if (QString error = ReportsFolderError(reportsFolder); !error.isEmpty())
            return error;
    }
    // A readable folder without any medium-named subfolder gets the same message as a default
    // folder that does not exist yet.
    if (notMadeYet || !HoldsMedium(reportsFolder))
        return NoMediaMessage(reportsFolder);
    return u"Wybierz raport przyciskiem po lewej stronie albo w menu „Raporty”."_s;
}
