#pragma once

#include <QtGlobal>

inline constexpr int BlowfishRounds = 16;
inline constexpr int BlowfishBoxes = 4;
inline constexpr int BlowfishBoxSize = 256;

// The cipher's published initial key schedule, before any key is mixed in.
extern const quint32 BlowfishInitP[BlowfishRounds + 2];
extern const quint32 BlowfishInitS[BlowfishBoxes][BlowfishBoxSize];
