#pragma once

#include "ByteInput.h"
#include "FileEncoding.h"

#include <QIODevice>
#include <QStringList>

namespace hostrake::test {

// Every line ByteInput hands out, as "number:text". With takeRuns, the runs
// that only LF ends come whole, as the batch takes them, and are cut here
// plainly at each LF, their lines past ASCII taken from the run's decoded
// texts in order. cut: see ByteInput::setLineCut; replaced: the count of
// invalid sequences at the end. With reportWaits, the reader reports waits
// (see ByteLineReader) and counts them into waits.
inline QStringList ByteInputLines(QIODevice& device, qint64 blockSize, bool takeRuns,
                                  FileEncoding::Kind* kind = nullptr,
                                  ByteInput::LineCut cut = nullptr, qint64* replaced = nullptr,
                                  bool reportWaits = false, int* waits = nullptr)
{
    ByteInput input(device, blockSize);
    input.setLineCut(cut);
    input.setReportWaits(reportWaits);
    QStringList lines;
    const auto add = [&](qint64 number, const QString& text) {
        lines.append(QString::number(number) + u':' + text);
    };
    const auto visit = [&](const ByteInput::Line& line) {
        add(line.number,
            line.ascii.isEmpty() ? line.text.toString() : QString::fromLatin1(line.ascii));
    };
    const auto takeRun = [&](const ByteInput::Run& run) {
        const QByteArrayView bytes = run.bytes;
        qint64 number = run.firstNumber;
        size_t decoded = 0;
        for (qsizetype i = 0, start = 0; i <= bytes.size(); ++i) {
            if (i < bytes.size() && bytes[i] != '\n')
                continue;
            const QByteArrayView piece = bytes.sliced(start, i - start);
            if (piece.isEmpty()) {
            } else if (AsciiPrefixLength(piece) == piece.size()) {
                add(number, QString::fromLatin1(piece));
            } else if (decoded < run.decoded.size() && run.decoded[decoded].at == start) {
                const ByteInput::DecodedLine& d = run.decoded[decoded++];
                add(number, run.texts.sliced(d.textAt, d.size).toString());
            } else {
                add(number, QStringLiteral("<not decoded>"));
            }
            ++number;
            start = i + 1;
        }
        if (decoded != run.decoded.size())
            lines.append(QStringLiteral("<decoded but not cut>"));
    };
    while (takeRuns ? input.next(visit, takeRun) : input.next(visit)) {
        if (waits && input.waiting())
            ++*waits;
    }
    if (kind)
        *kind = input.encoding().kind();
    if (replaced)
        *replaced = input.encoding().replaced();
    return lines;
}

} // namespace hostrake::test
