/*
 * Registers the compiled-in lumeno images once and loads images from them. Each accessor first
 * calls InitLumenoResources, so the ":/lumeno/" paths resolve whichever accessor runs first.
 */
#include "reports/app/AppResources.h"

using namespace Qt::Literals::StringLiterals;

// Q_INIT_RESOURCE may not stand inside a namespace.
static void InitResourcesOnce()
{
    Q_INIT_RESOURCE(lumeno);
}

void InitLumenoResources()
{
    // The initializer of a function-local static runs only once, even when this function is called
    // many times.
    static const bool done = [] {
        InitResourcesOnce();
        return true;
    }();
    Q_UNUSED(done);
}

const QImage &TabCloseGlyph()
{
    static const QImage glyph = [] {
        InitLumenoResources();
        return QImage(u":/lumeno/TABCLOSEUP.png"_s);
    }();
    return glyph;
}

QIcon LumenoIcon(const QString &name)
{
    InitLumenoResources();
    return QIcon(u":/lumeno/"_s + name + u".png"_s);
}
