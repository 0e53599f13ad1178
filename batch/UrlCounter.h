#pragma once

#include "DistinctResults.h"
#include "RegistrableDomain.h"
#include "UrlReducer.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>

namespace hostrake {

// How the batch turns one URL into a result: the window's reduction, which
// carries the previous URL's first label over a URL whose own cannot be
// taken, or with --registrable the URL's registrable domain, which gives no
// result for a URL without one. Every extraction reduces with it, on one
// thread or many.
class UrlCounter {
public:
    enum Outcome {
        Reduced,      // a result
        LabelCarried, // a failure to report, and a result made with the carried label
        NoResult,     // a failure to report, and no result
    };

    explicit UrlCounter(bool registrable, RegistrableRules rules = {});
    ~UrlCounter();
    UrlCounter(const UrlCounter&) = delete;
    UrlCounter& operator=(const UrlCounter&) = delete;

    Outcome reduce(QStringView url)
    {
        m_ascii = false;
        if (m_registrable)
            return reduceRegistrable(url);
        // Most URLs past ASCII reduce faster as UTF-8, which is also the
        // form the results keep. Lower-casing at most doubles a text, so a
        // URL taken there never gives a result too long to keep.
        bool labelTaken = false;
        if (2 * url.size() <= maxTextResult &&
            m_reducer.reduceUtf8(url, m_asciiResult, labelTaken)) {
            m_ascii = true;
            return failedUnless(labelTaken);
        }
        return failedUnless(m_reducer.reduce(url, m_result));
    }
    // The same for a URL of ASCII bytes only.
    Outcome reduceAscii(QByteArrayView url)
    {
        m_ascii = true;
        if (m_registrable)
            return reduceRegistrableLatin1(url);
        return failedUnless(m_reducer.reduceAscii(url, m_asciiResult));
    }
    // What the last failure was.
    const QString& failure() const { return m_failure; }
    // Counts the last result (after Reduced or LabelCarried).
    void countInto(DistinctResults& results, int input, qint64 line) const
    {
        if (m_ascii)
            results.addUtf8(m_asciiResult, input, line);
        else
            results.add(m_result, input, line);
    }
    // Whether the last result is too long to be kept (see maxTextResult).
    bool resultTooLong() const { return !m_ascii && m_result.size() > maxTextResult; }
    // The longest result text that can be kept: the results store a length
    // of 31 bits, and a UTF-16 code unit takes up to three bytes there. A
    // longer one (from a line of 682 Mi characters past ASCII) is reported
    // as a line too long, with no result. Settable for tests.
    static inline qsizetype maxTextResult = 0x7FFFFFFF / 3;
    const RegistrableRules& rules() const { return m_rules; }
    // Whether a URL's label carries over to the next URL that needs one.
    bool carriesLabel() const { return !m_registrable; }
    // Forgets the carried label, as a run starts without one.
    void restart() { m_reducer = UrlReducer(); }

private:
    Outcome reduceRegistrable(QStringView url);
    Outcome reduceRegistrableLatin1(QByteArrayView url);
    RegistrableDomain& domains();
    // After the window's reduction: a failure to take the label carries one.
    Outcome failedUnless(bool labelTaken)
    {
        if (labelTaken)
            return Reduced;
        m_failure = m_subscript;
        return LabelCarried;
    }

    const bool m_registrable;
    const RegistrableRules m_rules;
    UrlReducer m_reducer;
    std::unique_ptr<RegistrableDomain> m_domains; // made when first needed
    QString m_result;
    // In the URL itself, m_reducer or m_domains, until their next reduction.
    QByteArrayView m_asciiResult;
    bool m_ascii = false; // the last result is m_asciiResult
    QString m_failure;
    const QString m_subscript;
};

// What an extraction has counted: the distinct results, the URLs and the
// failures, each failure also told to the handler. Failures and results are
// counted here alone, for the whole run and for the pieces that worker
// threads count.
struct ExtractionTally {
    using FailureHandler =
        std::function<void(const QString& source, qint64 line, const QString& description)>;

    explicit ExtractionTally(bool trackPositions,
                             int blockShift = DistinctResults::DefaultBlockShift)
        : results(trackPositions, blockShift)
    {
    }

    // Counts one URL by the outcome of counter's last reduction. Inlined in
    // every extraction's loop: the usual URL is one result to add.
    Q_ALWAYS_INLINE void count(const UrlCounter& counter, UrlCounter::Outcome outcome, int input,
                               const QString& source, qint64 line)
    {
        ++urls;
        if (Q_LIKELY(outcome == UrlCounter::Reduced && !counter.resultTooLong()))
            counter.countInto(results, input, line);
        else
            countUnusual(counter, outcome, input, source, line);
    }
    // The rest of count(): a failure, no result, or one too long to keep.
    Q_NEVER_INLINE void countUnusual(const UrlCounter& counter, UrlCounter::Outcome outcome,
                                     int input, const QString& source, qint64 line)
    {
        if (outcome != UrlCounter::Reduced)
            failed(source, line, counter.failure());
        if (outcome == UrlCounter::NoResult)
            return;
        if (counter.resultTooLong())
            lineTooLong(source, line);
        else
            counter.countInto(results, input, line);
    }
    // A line too long to be read or its result to be kept: no URL.
    void lineTooLong(const QString& source, qint64 line)
    {
        ++longLines;
        failed(source, line, QStringLiteral("line too long"));
    }
    void failed(const QString& source, qint64 line, const QString& description)
    {
        ++failures;
        if (onFailure)
            onFailure(source, line, description);
    }

    DistinctResults results;
    qint64 urls = 0;
    qint64 failures = 0;
    qint64 longLines = 0; // among the failures
    FailureHandler onFailure;
};

} // namespace hostrake
