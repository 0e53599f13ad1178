/*
 * Compresses a byte string in memory with zlib, libbzip2, liblzma or libzstd. Each branch sizes
 * the output with its library's bound, compresses in a single call, and then shrinks the result to
 * the bytes written, or to empty if the call fails.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

namespace hostrake::test {

// text compressed by the system's libraries as "gzip", "bzip2", "xz" or
// "zstd" would write it; empty for another name or a failure.
inline QByteArray Compress(const QByteArray& text, const QString& format)
{
    QByteArray out;
    if (format == QLatin1String("gzip")) {
        // Adding 16 to MAX_WBITS makes zlib write a gzip header and trailer instead of a zlib
        // wrapper. The compression level is 6.
        z_stream z{};
        if (deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return {};
        // The output is sized with deflateBound, so a single Z_FINISH call is expected to reach
        // Z_STREAM_END. Any other result empties the output.
        out.resize(qsizetype(deflateBound(&z, uLong(text.size()))));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
        z.avail_in = uInt(text.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        const bool ok = deflate(&z, Z_FINISH) == Z_STREAM_END;
        out.resize(ok ? qsizetype(z.total_out) : 0);
        deflateEnd(&z);
    } else if (format == QLatin1String("bzip2")) {
        // Allows one percent of the input plus 600 bytes, the bound libbzip2 documents for
        // compressed data. Block size is 9, with no verbosity and the default work factor.
        auto size = unsigned(text.size() + text.size() / 100 + 600);
        out.resize(qsizetype(size));
        const bool ok =
            BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(text.constData()),
                                     unsigned(text.size()), 9, 0, 0) == BZ_OK;
        out.resize(ok ? qsizetype(size) : 0);
    } else if (format == QLatin1String("xz")) {
        // Uses preset 6 with a CRC64 check. On success, size holds the number of bytes written.
        out.resize(qsizetype(lzma_stream_buffer_bound(size_t(text.size()))));
        size_t size = 0;
        const bool ok =
            lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr,
                                    reinterpret_cast<const uint8_t*>(text.constData()),
                                    size_t(text.size()), reinterpret_cast<uint8_t*>(out.data()),
                                    &size, size_t(out.size())) == LZMA_OK;
        out.resize(ok ? qsizetype(size) : 0);
    } else if (format == QLatin1String("zstd")) {
        // With the checksum the zstd tool writes.
        ZSTD_CCtx* const context = ZSTD_createCCtx();
        ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
        out.resize(qsizetype(ZSTD_compressBound(size_t(text.size()))));
        const size_t size = ZSTD_compress2(context, out.data(), size_t(out.size()),
                                           text.constData(), size_t(text.size()));
        ZSTD_freeCCtx(context);
        // ZSTD_compress2 returns either the compressed size or an error code, and an error empties
        // the output.
        out.resize(ZSTD_isError(size) ? 0 : qsizetype(size));
    }
    return out;
}

} // namespace hostrake::test
