#pragma once

#include "DistinctResults.h"
#include "UrlReducer.h"

#include <QString>

#include <functional>

namespace hostrake {

// One extraction over URLs streamed in from any number of inputs: each URL
// is reduced exactly as "Start Extracting" reduces it (with the same
// carry-over after a failure), and each distinct result is kept once, in the
// order first seen, with the number of URLs that gave it. Only the distinct
// results are held.
class BatchExtraction {
public:
    // trackPositions: each result keeps the input and line of its first
    // URL. registrable, when given, replaces the reduction.
    explicit BatchExtraction(bool trackPositions = false,
                             class RegistrableDomain* registrable = nullptr);
    // The index of the input the next URLs come from.
    void setInput(int input) { m_input = input; }

    // Told of every URL whose first label could not be taken.
    using FailureHandler =
        std::function<void(const QString& source, qint64 line, const QString& description)>;
    void setFailureHandler(FailureHandler handler) { m_onFailure = std::move(handler); }

    void add(QStringView url, const QString& source, qint64 line);
    // The same for a URL of ASCII bytes only.
    void addAscii(QByteArrayView url, const QString& source, qint64 line);
    // A line too long to be read: reported as a failure, no URL.
    void lineTooLong(const QString& source, qint64 line)
    {
        ++m_longLines;
        failed(source, line, QStringLiteral("line too long"));
    }
    qint64 longLineCount() const { return m_longLines; }

    // The longest result text that can be kept: the results store a length
    // of 31 bits, and a UTF-16 code unit takes up to three bytes there. A
    // longer one (from a line of 682 Mi characters past ASCII) is reported
    // as a line too long, with no result. Settable for tests.
    static inline qsizetype maxTextResult = 0x7FFFFFFF / 3;

    const DistinctResults& results() const { return m_results; }
    qint64 urlCount() const { return m_urls; }
    qint64 failureCount() const { return m_failures; }

private:
    UrlReducer m_reducer;
    void failed(const QString& source, qint64 line, const QString& description);
    void addRegistrable(QStringView url, const QString& source, qint64 line);

    QString m_result;
    int m_input = 0;
    DistinctResults m_results;
    qint64 m_urls = 0;
    qint64 m_failures = 0;
    qint64 m_longLines = 0;
    FailureHandler m_onFailure;
    RegistrableDomain* m_registrable;
};

} // namespace hostrake
