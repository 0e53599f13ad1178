#pragma once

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
class UrlReducer {
public:
    // Reduces url into result (overwritten). Returns false when the first
    // label could not be taken; the result is then made with the carried-over
    // label, exactly as the run does after reporting the failure.
    bool reduce(QStringView url, QString& result);
    // The same for a URL of ASCII bytes only (none of 0x80 or more).
    bool reduceAscii(QByteArrayView url, QByteArray& result);
    // The same, with the result left in the reducer's own buffer: result
    // views it until the next call.
    bool reduceAscii(QByteArrayView url, QByteArrayView& result);

    // How many leading bytes of an ASCII URL its reduction reads: the site
    // root, everything before the first "/" that is not part of a "//". The
    // URL cut there reduces exactly as the whole URL does, so a holder of a
    // very long URL need keep no more.
    static qsizetype asciiRootSize(QByteArrayView url);

private:
    void labelChanged();
    bool reduceShortAscii(QByteArrayView url, QByteArrayView& result, bool& labelTaken);
    bool reduceAnyAscii(QByteArrayView url, QByteArrayView& result);

    // The carried label and the label followed by ".". A label taken on the
    // byte path is kept as bytes only; the UTF-16 forms are made from them
    // when a URL past ASCII needs them (m_wideStale).
    QString m_label;
    QString m_labelDot = QStringLiteral(".");
    QByteArray m_asciiLabelDot = QByteArrayLiteral("."); // empty: the label is not ASCII
    bool m_numeric = false;
    bool m_wideStale = false;
    QByteArray m_work; // the byte path's working text
};

} // namespace hostrake
