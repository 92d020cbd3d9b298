// The kept login banner's file as the tests write it: the line saying how it was drawn, the
// SHA-256 digest of the pixels, then the pixels (454 x 89, 32-bit RGB).
#pragma once

#include <QByteArray>
#include <QCryptographicHash>

namespace shelltest {

inline constexpr qsizetype KeptBannerPixelBytes = qsizetype(454) * 89 * 4;

// The line of `kept`, a kept banner file, with its newline.
inline QByteArray keptBannerLine(const QByteArray& kept) { return kept.left(kept.indexOf('\n') + 1); }

// A kept banner with the line of `kept` and the pixels `pixels`, whose digest is theirs: a file
// the program takes as a banner it kept.
inline QByteArray keptBannerWith(const QByteArray& kept, const QByteArray& pixels)
{
    return keptBannerLine(kept) + QCryptographicHash::hash(pixels, QCryptographicHash::Sha256) + pixels;
}

} // namespace shelltest
