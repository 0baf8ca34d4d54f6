/*
 * Supplies the fixed version texts and the names the program uses for itself, built anew on each
 * call.
 */
#include "reports/app/LumenoVersion.h"

using namespace Qt::Literals::StringLiterals;

TVersionInfo LumenoVersionInfo()
{
    return TVersionInfo{u"DF Tervio 38KX - Raporty"_s, u"1.5.2.0"_s,
                        u"Copyright © Maltorvia. Wszelkie prawa zastrzeżone."_s};
}

TProgramSetup LumenoProgramSetup()
{
    return {u"Lumeno"_s, u"lumeno"_s, {}};
}
