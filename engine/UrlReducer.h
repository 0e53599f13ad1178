#pragma once

#include <QString>
#include <QStringView>

namespace hostrake {

// The domain reduction of "Start Extracting", one URL after the other, for
// callers that stream URLs instead of holding them in a list. It carries the
// same state from one URL to the next as the run does: when a URL's first
// label cannot be taken, the previous URL's label is used.
//
// Works in reused buffers, so reducing a URL allocates nothing once the
// buffers have grown to the longest URL.
class UrlReducer {
public:
    // Reduces url into result (overwritten). Returns false when the first
    // label could not be taken; the result is then made with the carried-over
    // label, exactly as the run does after reporting the failure.
    bool reduce(QStringView url, QString& result);

    const QString& firstLabel() const { return m_label; }

private:
    QString m_label;
    QString m_labelDot = QStringLiteral(".");
};

} // namespace hostrake
