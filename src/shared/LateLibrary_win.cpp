#include "shared/LateLibrary.h"

// The Windows programs take SHA-1 from Qt and write no workbooks: nothing is loaded late there.
TLateLibrary::TLateLibrary(const char *)
{
}

void *TLateLibrary::Find(const char *) const
{
    return nullptr;
}
