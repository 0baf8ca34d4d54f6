#pragma once

#include <cstdint>

#include <QByteArrayView>
#include <QtGlobal>

enum TIntEndian { little_endian, big_endian };
enum TBlowfish_action { blf_encode, blf_decode };

struct TBlowfish_key
{
    quint32 P[18];
    quint32 S[4][256];
};

// Blowfish in ECB mode as the printer's firmware speaks it. With big_endian (what every instance
// of the system uses) the words of a block are read little-endian; little_endian gives the
// published cipher's byte order. After SetKey the object never changes: one instance may serve
// several threads at once.
class TBlowfish_cipher
{
public:
    explicit TBlowfish_cipher(QByteArrayView key);

    // Pads the key with blanks to a multiple of 8 bytes and computes the key schedule.
    void SetKey(QByteArrayView key);

    TIntEndian IntEndian() const { return fIntEndian; }
    void SetIntEndian(TIntEndian value) { fIntEndian = value; }

    // Enciphers or deciphers length bytes in place, block by block. A tail shorter than 8 bytes is
    // padded with blanks and only its own bytes are written back, so it does not round-trip.
    void Execute(TBlowfish_action action, void *buffer, qsizetype length) const;

private:
    TBlowfish_key fKey;
    TIntEndian fIntEndian = big_endian;
};
