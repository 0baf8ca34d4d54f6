#pragma once

// A shared library opened at its first use, by its soname, for a part that only a few commands
// need (the SHA-1 of libcrypto, the workbooks of libxlsxwriter). Linked to the programs, the two
// were loaded and relocated at every start: 3 to 5 ms of every lumeno-cli command. The library
// is looked for as the program's own libraries are (never in the current folder), and stays
// loaded until the program ends. Where the platform has no such libraries, none is ever found.
class TLateLibrary
{
public:
    explicit TLateLibrary(const char *soname);
    TLateLibrary(const TLateLibrary &) = delete;
    TLateLibrary &operator=(const TLateLibrary &) = delete;

    bool Loaded() const { return fHandle != nullptr; }

    // The function name of the library as a pointer of type F; null when it is not there.
    template <typename F>
    F Function(const char *name) const
    {
        // A function's address as the loader gives it: there is no other way to make one.
        return reinterpret_cast<F>(Find(name));   // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
    }

private:
    void *Find(const char *name) const;

    void *fHandle = nullptr;
};
