#include "shared/LateLibrary.h"

#include <dlfcn.h>

TLateLibrary::TLateLibrary(const char *soname)
{
    // A bare soname: the loader's own search (the system's folders), as for a linked library.
    fHandle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
}

void *TLateLibrary::Find(const char *name) const
{
    return fHandle ? dlsym(fHandle, name) : nullptr;
}
