#pragma once

#include <QByteArrayView>

namespace hostrake {

// How many bytes at the end of data start a UTF-8 character that later bytes
// complete. Text that arrives in pieces holds those bytes back and decodes them
// with the next piece, so every piece can go through a stateless decoder (Qt
// 6.4's stateful UTF-8 decoder loses a character whose bytes are split across
// more than two pieces). Anything that could never become a valid character is
// left to the decoder, which turns it into U+FFFD as in the middle of a piece.
inline qsizetype Utf8IncompleteTail(QByteArrayView data)
{
    const qsizetype n = data.size();
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const auto b = uchar(data[n - back]);
        if ((b & 0xC0) == 0x80)
            continue; // continuation byte: the lead byte is further back
        qsizetype length = 0;
        if (b >= 0xC2 && b <= 0xDF)
            length = 2;
        else if (b >= 0xE0 && b <= 0xEF)
            length = 3;
        else if (b >= 0xF0 && b <= 0xF4)
            length = 4;
        return length > back ? back : 0;
    }
    return 0;
}

} // namespace hostrake
