#pragma once

#include "Domain.h"
#include "ReductionSteps.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstring>
#include <vector>

namespace hostrake {

// The domain reduction of "Start Extracting", one URL after the other, for
// callers that stream URLs instead of holding them in a list. It carries the
// same state from one URL to the next as the run does: when a URL's first
// label cannot be taken, the previous URL's label is used.
//
// A pure-ASCII URL can be reduced on its bytes with the same steps; both
// kinds of URL may follow each other and share the carried label.
// Works in reused buffers, so reducing a URL allocates nothing once the
// buffers have grown to the longest URL.
//
// The steps are those of ReductionSteps.h, chained as the run's statements
// chain them. Beside them there is one fast path, reduceShortAscii: the
// usual short ASCII URL in one pass; fuzz_domain checks it against the steps
// on every input.
class UrlReducer {
public:
    // For URLs past ASCII (the batch's decoded lines). Reduces url into
    // result (overwritten). Returns false when the first label could not be
    // taken; the result is then made with the carried-over label, exactly as
    // the run does after reporting the failure.
    bool reduce(QStringView url, QString& result);
    // The same on the URL's UTF-8 form, for a URL of at most MaxUtf8Units
    // code units all below U+10000 and without a lone surrogate (the batch's
    // lines past ASCII, cut to their site root): result views the UTF-8 of
    // what reduce() gives, in the reducer's own buffer, until the next call.
    // Returns false, touching nothing, for a URL it does not take.
    bool reduceUtf8(QStringView url, QByteArrayView& result, bool& labelTaken);
    static constexpr qsizetype MaxUtf8Units = 4096;

    // For the batch's ASCII lines, read as bytes and never decoded (none of
    // 0x80 or more): the same, with the result left in the reducer's own
    // buffer or in url itself; result views it until the next call (and
    // while url lives).
    bool reduceAscii(QByteArrayView url, QByteArrayView& result)
    {
        // The short path takes only URLs whose label it can take.
        return reduceShortAscii(url, result) || reduceAnyAscii(url, result);
    }

    // How many leading bytes of an ASCII URL its reduction reads: the site
    // root, everything before the first "/" that is not part of a "//". The
    // URL cut there reduces exactly as the whole URL does, so a holder of a
    // very long URL (the parallel batch's chunks) need keep no more. The
    // same holds for the bytes of any encoding where "/" is never part of
    // another character (UTF-8, Windows-1252, UTF-16 narrowed to a byte per
    // unit): the decoded URL cut at the same place reduces alike.
    static qsizetype asciiRootSize(QByteArrayView url);

private:
    void labelChanged();
    // The fast path (see the class comment); false when the URL is not one
    // it takes. A URL it takes always has a label to take.
    bool reduceShortAscii(QByteArrayView url, QByteArrayView& result);
    // The steps on the bytes, for every other ASCII URL.
    bool reduceAnyAscii(QByteArrayView url, QByteArrayView& result);

    // Lower-cases the first n bytes of m_work, UTF-8 of code points below
    // U+10000, into m_lower exactly as QString::toLower does; returns the
    // new size.
    qsizetype lowerUtf8(qsizetype n);

    // The carried label and the label followed by ".". A label taken on a
    // byte path is kept as bytes only; the UTF-16 forms are made from them
    // when the text path needs them (m_wideStale).
    QString m_label;
    QString m_labelDot = QStringLiteral(".");
    // In UTF-8 (ASCII for a label taken on the ASCII paths); empty: the
    // label holds a lone surrogate, which UTF-8 cannot carry. The buffer
    // only grows: on real lists the label changes every few URLs, and a
    // change is then a copy and no call.
    struct LabelBytes {
        std::vector<char> buffer{'.'}; // never empty, so data() is never null
        qsizetype size = 1;

        const char* data() const { return buffer.data(); }
        bool isEmpty() const { return size == 0; }
        // Whether the label is the n bytes at label.
        bool holds(const char* label, qsizetype n) const
        {
            return size == n + 1 && steps::sameBytes(buffer.data(), label, n);
        }
        // Room for n bytes, which become the size.
        char* resize(qsizetype n)
        {
            if (qsizetype(buffer.size()) < n)
                buffer.resize(size_t(n));
            size = n;
            return buffer.data();
        }
        void set(const char* label, qsizetype n)
        {
            char* const d = resize(n + 1);
            std::memcpy(d, label, size_t(n));
            d[n] = '.';
        }
    };
    LabelBytes m_asciiLabelDot;
    bool m_numeric = false;
    char16_t m_decimal = DecimalSeparator(); // the user's, fixed for the process
    bool m_wideStale = false;
    QByteArray m_work;  // the byte path's working text
    QByteArray m_lower; // reduceUtf8's lower-cased text
};

} // namespace hostrake
