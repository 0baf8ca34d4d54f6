#include "shared/DigestSeal.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "shared/AppError.h"
#include "shared/ArchiveScan.h"
#include "shared/DurableFile.h"
#include "shared/TBlowfish_cipher_class.h"
#include "shared/TextReader.h"

#ifdef PELVARO_LIBCRYPTO_SHA1
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "shared/LateLibrary.h"
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

// Large reads keep the system calls few; the digest runs at several hundred MB/s.
constexpr qint64 HashChunk = 256 * 1024;
constexpr int ReportDigits = 4;

#ifdef PELVARO_LIBCRYPTO_SHA1
// libcrypto's SHA-1 uses the processor's SHA instructions where it has them, several times the
// speed of a portable one. The library is loaded at the first digest (most commands make none);
// where it cannot be, Qt's SHA-1 gives the same digests, more slowly. The method is fetched once;
// each digest has its own context.
// The library is set up without its clean-up at exit: that clean-up forgets the per-thread state
// of any thread still running, and Qt's pool keeps its idle threads (which may have hashed) until
// after it, so their state would be lost instead of freed as they end. The system takes the
// library's memory back when the program ends.
struct TCrypto
{
    decltype(&EVP_MD_CTX_new) NewContext = nullptr;
    decltype(&EVP_MD_CTX_free) FreeContext = nullptr;
    decltype(&EVP_DigestInit_ex) Init = nullptr;
    decltype(&EVP_DigestUpdate) Update = nullptr;
    decltype(&EVP_DigestFinal_ex) Final = nullptr;
    const EVP_MD *Sha1 = nullptr;
};

// libcrypto's functions, found once; null when the library or one of them is missing.
const TCrypto *Crypto()
{
    static const std::optional<TCrypto> crypto = []() -> std::optional<TCrypto> {
        static const TLateLibrary library(PELVARO_LIBCRYPTO_SONAME);
        const auto init = library.Function<decltype(&OPENSSL_init_crypto)>("OPENSSL_init_crypto");
        const auto fetch = library.Function<decltype(&EVP_MD_fetch)>("EVP_MD_fetch");
        const auto builtIn = library.Function<decltype(&EVP_sha1)>("EVP_sha1");
        TCrypto c;
        c.NewContext = library.Function<decltype(&EVP_MD_CTX_new)>("EVP_MD_CTX_new");
        c.FreeContext = library.Function<decltype(&EVP_MD_CTX_free)>("EVP_MD_CTX_free");
        c.Init = library.Function<decltype(&EVP_DigestInit_ex)>("EVP_DigestInit_ex");
        c.Update = library.Function<decltype(&EVP_DigestUpdate)>("EVP_DigestUpdate");
        c.Final = library.Function<decltype(&EVP_DigestFinal_ex)>("EVP_DigestFinal_ex");
        if (!init || !fetch || !builtIn || !c.NewContext || !c.FreeContext || !c.Init || !c.Update || !c.Final)
            return std::nullopt;
        init(OPENSSL_INIT_NO_ATEXIT, nullptr);
        const EVP_MD *fetched = fetch(nullptr, "SHA1", nullptr);
        c.Sha1 = fetched ? fetched : builtIn();
        if (!c.Sha1)
            return std::nullopt;
        return c;
    }();
    return crypto ? &*crypto : nullptr;
}

class TSha1Hash
{
public:
    TSha1Hash() : fCrypto(Crypto())
    {
        if (!fCrypto) {
            fPortable.emplace(QCryptographicHash::Sha1);
            return;
        }
        fContext = fCrypto->NewContext();
        if (!fContext || fCrypto->Init(fContext, fCrypto->Sha1, nullptr) != 1)
            Fail();
    }
    ~TSha1Hash()
    {
        if (fContext)
            fCrypto->FreeContext(fContext);
    }
    TSha1Hash(const TSha1Hash &) = delete;
    TSha1Hash &operator=(const TSha1Hash &) = delete;

    void Add(QByteArrayView bytes)
    {
        if (fPortable)
            fPortable->addData(bytes);
        else if (fCrypto->Update(fContext, bytes.data(), static_cast<size_t>(bytes.size())) != 1)
            Fail();
    }

    TSha1 Result()
    {
        TSha1 digest{};
        if (fPortable) {
            const QByteArray result = fPortable->result();
            std::copy_n(result.constData(), Sha1Size, digest.begin());
            return digest;
        }
        unsigned int size = 0;
        if (fCrypto->Final(fContext, digest.data(), &size) != 1 || size != Sha1Size)
            Fail();
        return digest;
    }

private:
    [[noreturn]] static void Fail() { throw TAppError(u"Nie można obliczyć skrótu SHA-1 (biblioteka libcrypto)."_s); }

    const TCrypto *fCrypto;
    EVP_MD_CTX *fContext = nullptr;
    std::optional<QCryptographicHash> fPortable;   // where libcrypto cannot be loaded
};
#else
class TSha1Hash
{
public:
    void Add(QByteArrayView bytes) { fHash.addData(bytes); }
    TSha1 Result()
    {
        const QByteArray result = fHash.result();
        TSha1 digest{};
        std::copy_n(result.constData(), Sha1Size, digest.begin());
        return digest;
    }

private:
    QCryptographicHash fHash{QCryptographicHash::Sha1};
};
#endif

// The two halves of a digest file's first 48 bytes, the second deciphered.
TDigestFile OpenDigest(const QByteArray &bytes, const TBlowfish_cipher &cipher)
{
    TDigestFile result;
    std::copy_n(bytes.constData(), EncodedKeySize, result.EncodedKey.begin());
    std::copy_n(bytes.constData() + EncodedKeySize, SealedDigestSize, result.Opened.begin());
    cipher.Execute(blf_decode, result.Opened.data(), SealedDigestSize);
    return result;
}

} // namespace

std::optional<TSha1> Sha1OfOpenFile(QFile &file, const std::atomic_bool *stop)
{
    TSha1Hash hash;
    // A buffer of each call's own: verify hashes copies on several threads at once. Not one per
    // thread: thread_local objects with destructors corrupted the heap of the mingw-w64 build as
    // the worker threads ended.
    QByteArray chunk(HashChunk, Qt::Uninitialized);
    for (;;) {
        if (stop && stop->load(std::memory_order_relaxed))
            return std::nullopt;
        const qint64 got = file.read(chunk.data(), HashChunk);
        if (got < 0)
            throw TAppError(u"Błąd odczytu pliku %1"_s.arg(QDir::toNativeSeparators(file.fileName())));
        if (got == 0)
            break;
        hash.Add(QByteArrayView(chunk.constData(), got));
    }
    return hash.Result();
}

std::optional<TSha1> Sha1OfFile(const QString &path, const std::atomic_bool *stop)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TAppError(u"Nie można odczytać pliku %1"_s.arg(QDir::toNativeSeparators(path)));
    return Sha1OfOpenFile(file, stop);
}

std::optional<TSha1> Sha1OfStoredFile(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    try {
        OpenStoredFile(file, maxBytes);
        return Sha1OfOpenFile(file);
    } catch (const TAppError &) {
        return std::nullopt;
    }
}

TSha1 Sha1OfBytes(QByteArrayView bytes)
{
    TSha1Hash hash;
    hash.Add(bytes);
    return hash.Result();
}

TSealedDigest SealDigest(const TSha1 &digest, const TBlowfish_cipher &cipher)
{
    TSealedDigest sealed{};
    std::copy(digest.begin(), digest.end(), sealed.begin());
    cipher.Execute(blf_encode, sealed.data(), SealedDigestSize);
    return sealed;
}

void WriteDigestFile(const QString &path, const TEncodedKey &encodedKey, const TSha1 &digest,
                     const TBlowfish_cipher &cipher)
{
    QByteArray bytes(reinterpret_cast<const char *>(encodedKey.data()), EncodedKeySize);
    const TSealedDigest sealed = SealDigest(digest, cipher);
    bytes.append(reinterpret_cast<const char *>(sealed.data()), SealedDigestSize);
    WriteFileDurably(path, bytes);
}

bool TDigestFile::Matches(const TSha1 &digest) const
{
    return std::equal(digest.begin(), digest.end(), Opened.begin());
}

TSealCheck TDigestFile::Check(const TSha1 &digest) const
{
    if (Matches(digest))
        return TSealCheck::Matches;
    const bool zeroTail = std::all_of(Opened.begin() + Sha1Size, Opened.end(), [](quint8 b) { return b == 0; });
    return zeroTail ? TSealCheck::Differs : TSealCheck::Unopened;
}

TDigestFile ReadDigestFile(const QString &path, const TBlowfish_cipher &cipher)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TAppError(u"Nie można odczytać pliku %1"_s.arg(QDir::toNativeSeparators(path)));
    const QByteArray bytes = file.read(DigestFileSize);
    if (bytes.size() < DigestFileSize)
        throw TAppError(u"Plik skrótu %1 jest niepełny"_s.arg(QDir::toNativeSeparators(path)));
    return OpenDigest(bytes, cipher);
}

TSealCheck CheckDigestFile(const QString &path, const TSha1 &digest, const TBlowfish_cipher &cipher)
{
    QFile file(path);
    if (!file.exists())
        return TSealCheck::Missing;
    try {
        OpenStoredFile(file, MaxDigestFileBytes);
    } catch (const TAppError &) {
        return TSealCheck::Unopened;
    }
    const QByteArray bytes = file.read(DigestFileSize);
    if (bytes.size() < DigestFileSize)
        return TSealCheck::Unopened;
    return OpenDigest(bytes, cipher).Check(digest);
}

std::map<int, QString> ReportCopiesByNumber(const QString &mediumFolder, const QDate &from, const QDate &to)
{
    QStringList files;
    FindReportFiles(mediumFolder, files, from, to);
    std::map<int, QString> copies;
    for (const QString &path : std::as_const(files))
        copies.try_emplace(QFileInfo(path).fileName().left(ReportDigits).toInt(), path);
    return copies;
}

TDiskKeyResult ComputeDiskKey(const std::map<int, QString> &copies, int first, int last,
                              const TCopyDigestFn &digestOf, const std::atomic_bool *stop)
{
    TSha1Hash hash;
    for (int n = first; n <= last; ++n) {
        if (stop && stop->load(std::memory_order_relaxed))
            return {TDiskKeyEnd::Stopped, n, {}};
        const auto copy = copies.find(n);
        if (copy == copies.end())
            return {TDiskKeyEnd::Missing, n, {}};
        const std::optional<TSha1> digest = digestOf(n, copy->second);
        if (!digest)
            return {TDiskKeyEnd::Stopped, n, {}};
        hash.Add(QByteArrayView(reinterpret_cast<const char *>(digest->data()), Sha1Size));
    }
    return {TDiskKeyEnd::Done, 0, hash.Result()};
}
