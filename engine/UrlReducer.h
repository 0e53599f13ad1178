#pragma once

#include "Domain.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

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
    // For the batch's ASCII lines, read as bytes and never decoded (none of
    // 0x80 or more): the same, with the result left in the reducer's own
    // buffer or in url itself; result views it until the next call (and
    // while url lives).
    bool reduceAscii(QByteArrayView url, QByteArrayView& result);

    // How many leading bytes of an ASCII URL its reduction reads: the site
    // root, everything before the first "/" that is not part of a "//". The
    // URL cut there reduces exactly as the whole URL does, so a holder of a
    // very long URL (the parallel batch's chunks) need keep no more.
    static qsizetype asciiRootSize(QByteArrayView url);

private:
    void labelChanged();
    // The fast path (see the class comment); false when the URL is not one
    // it takes. A URL it takes always has a label to take.
    bool reduceShortAscii(QByteArrayView url, QByteArrayView& result);
    // The steps on the bytes, for every other ASCII URL.
    bool reduceAnyAscii(QByteArrayView url, QByteArrayView& result);

    // The carried label and the label followed by ".". A label taken on the
    // byte path is kept as bytes only; the UTF-16 forms are made from them
    // when a URL past ASCII needs them (m_wideStale).
    QString m_label;
    QString m_labelDot = QStringLiteral(".");
    QByteArray m_asciiLabelDot = QByteArrayLiteral("."); // empty: the label is not ASCII
    bool m_numeric = false;
    char16_t m_decimal = DecimalSeparator(); // the user's, fixed for the process
    bool m_wideStale = false;
    QByteArray m_work; // the byte path's working text
};

} // namespace hostrake
