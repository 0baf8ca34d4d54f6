#include "archiver/app/SarvikVersion.h"

using namespace Qt::Literals::StringLiterals;

TVersionInfo SarvikVersionInfo()
{
    return TVersionInfo{u"Program archiwizujący do drukarki fiskalnej Vorn Tervio 38KX"_s, u"1.5.2.0"_s,
                        u"Copyright © Maltorvia. Wszelkie prawa zastrzeżone."_s};
}

TProgramSetup SarvikProgramSetup()
{
    return {u"Sarvik"_s, u"sarvik"_s, SarvikVersionInfo().ProductName};
}
