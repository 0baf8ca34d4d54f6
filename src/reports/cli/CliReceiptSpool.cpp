/*
 * TReceiptSpool keeps printouts in a temporary file while their entries arrive, then writes them
 * out in entry order. Keep appends each batch to the file and records, per printout, its offset,
 * size, path index and a slice of one shared key buffer. Consecutive equal paths are stored once.
 * EmitAll sorts the records by their "key|path" text and passes each printout to the callback,
 * reading it back through a few cached windows. All Keep calls have to come before EmitAll,
 * because writing relies on the file position staying at its end.
 */
#include "reports/cli/CliReceiptSpool.h"

#include <algorithm>

#include <QDir>

#include "shared/AppError.h"

using namespace Qt::Literals::StringLiterals;

namespace {

bool Plain(QStringView text)
{
    // Plain text has every UTF-16 unit below the surrogate range, and Before compares such text
    // unit by unit.
    constexpr char16_t Surrogates = 0xD800;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < Surrogates; });
}

} // namespace

void TReceiptSpool::Keep(const QStringList &entries, const QByteArray &printouts, const std::vector<qsizetype> &sizes)
{
    if (entries.isEmpty())
        return;
    // sizes runs parallel to entries: one printout length per entry, in the same order as the
    // bytes in printouts.
    Q_ASSERT(sizes.size() == static_cast<size_t>(entries.size()));
    Open();
    qint64 at = fEnd;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString &entry = entries.at(i);
        // Each entry is split at its first bar: the key comes before it, and the path, which may
        // hold further bars, after it.
        const qsizetype bar = entry.indexOf(u'|');
        const QStringView key = QStringView(entry).first(bar);
        const QStringView path = QStringView(entry).sliced(bar + 1);
        // A path is stored again only when it differs from the last one kept, so repeats that are
        // not adjacent take separate slots.
        if (fPaths.isEmpty() || fPaths.constLast() != path) {
            fPaths.append(path.toString());
            fPlainPaths.push_back(Plain(path));
        }
        const qsizetype size = sizes[static_cast<size_t>(i)];
        // The record holds the offset, size, path index, start and length of the key in fKeys, and
        // whether both key and path are plain.
        fKept.push_back(TKept{at, static_cast<quint32>(size), static_cast<quint32>(fPaths.size() - 1),
                              static_cast<quint32>(fKeys.size()), static_cast<quint16>(key.size()),
                              Plain(key) && fPlainPaths.back()});
        fKeys.insert(fKeys.end(), key.utf16(), key.utf16() + key.size());
        // Offsets accumulate from fEnd: sizes 10 and 20 with fEnd at 0 give offsets 0 and 10, and
        // fEnd ends at 30.
        at += size;
    }
    Q_ASSERT(at - fEnd == printouts.size());
    // Only appended to until EmitAll, so the position stays at the end.
    if (fFile.write(printouts) != printouts.size())
        throw TAppError(u"Nie można zapisać pliku tymczasowego %1."_s.arg(QDir::toNativeSeparators(fFile.fileName())));
    fEnd += printouts.size();
}

void TReceiptSpool::EmitAll(const std::function<void(QByteArrayView)> &put)
{
    // Sorting by Before puts records in the order of their "key|path" text.
    std::sort(fKept.begin(), fKept.end(), [this](const TKept &a, const TKept &b) { return Before(a, b); });
    // Flushed so that the reader, which opens the same handle unbuffered, sees every written byte.
    if (!fKept.empty() && !fFile.flush())
        throw TAppError(ReadError());
    for (const TKept &kept : fKept)
        put(Read(kept.At, kept.Size));
}

QString TReceiptSpool::Entry(const TKept &k) const
{
    return KeyOf(k) + u'|' + fPaths.at(k.File);
}

bool TReceiptSpool::Before(const TKept &a, const TKept &b) const
{
    // If either side has non-plain text, the comparison falls back to building both entry strings
    // and comparing them as QStrings.
    if (!a.Plain || !b.Plain)
        return Entry(a) < Entry(b);
    const QStringView ka = KeyOf(a), kb = KeyOf(b);
    const QStringView pa = fPaths.at(a.File), pb = fPaths.at(b.File);
    const auto at = [](QStringView key, QStringView path, qsizetype i) {
        // Yields unit i of the virtual "key|path" without building it. For key "AB" and path "x",
        // positions 0 to 3 give A, B, the bar and x.
        return i < key.size() ? key[i].unicode() : i == key.size() ? u'|' : path[i - key.size() - 1].unicode();
    };
    const qsizetype na = ka.size() + 1 + pa.size(), nb = kb.size() + 1 + pb.size();
    for (qsizetype i = 0; i < std::min(na, nb); ++i) {
        const char16_t ca = at(ka, pa, i), cb = at(kb, pb, i);
        if (ca != cb)
            return ca < cb;
    }
    // When one text is a prefix of the other, the shorter comes first, as in string order.
    return na < nb;
}

QByteArrayView TReceiptSpool::Read(qint64 at, qsizetype size)
{
    TWindow *oldest = &fWindows[0];
    for (TWindow &w : fWindows) {
        // A hit needs the whole printout inside one filled window (At of -1 marks an empty one).
        // The hit refreshes that window's use stamp.
        if (w.At >= 0 && at >= w.At && at + size <= w.At + w.Bytes.size()) {
            w.Used = ++fClock;
            return QByteArrayView(w.Bytes).sliced(at - w.At, size);
        }
        // The window with the lowest use stamp is tracked as the one to refill when no window
        // holds the range.
        if (w.Used < oldest->Used)
            oldest = &w;
    }
    // Read without the file's own buffer, which would copy every window once more.
    if (!fReader.isOpen() && !fReader.open(fFile.handle(), QIODevice::ReadOnly | QIODevice::Unbuffered,
                                           QFileDevice::DontCloseHandle))
        throw TAppError(ReadError());
    // Reads a full window where the file allows, but never past fEnd. A printout larger than a
    // window makes that window grow to hold it.
    const qsizetype want = std::max(size, static_cast<qsizetype>(std::min<qint64>(WindowBytes, fEnd - at)));
    oldest->Bytes.resize(want);
    if (!fReader.seek(at) || fReader.read(oldest->Bytes.data(), want) != want)
        throw TAppError(ReadError());
    oldest->At = at;
    oldest->Used = ++fClock;
    return QByteArrayView(oldest->Bytes).first(size);
}

void TReceiptSpool::Open()
{
    // The temporary file is created on the first Keep that brings entries and stays open
    // afterwards.
    if (!fFile.isOpen() && !fFile.open())
        throw TAppError(u"Nie można utworzyć pliku tymczasowego w folderze %1."_s.arg(
            QDir::toNativeSeparators(QDir::tempPath())));
}

QString TReceiptSpool::ReadError() const
{
    return u"Nie można odczytać pliku tymczasowego %1."_s.arg(QDir::toNativeSeparators(fFile.fileName()));
}
