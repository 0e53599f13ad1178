#include "ResultBytes.h"

#include "HugePages.h"

#include <algorithm>

namespace hostrake {

ResultBytes::ResultBytes()
    : m_encoder(QStringConverter::System, QStringConverter::Flag::Stateless)
{
}

char* ResultBytes::room(qsizetype extra)
{
    if (m_used + extra > m_buffer.size()) {
        // A fresh buffer, advised onto huge pages before anything is copied
        // into it: a result of hundreds of megabytes then costs few faults.
        // Some room past a long text, so its separator does not grow the
        // buffer once more.
        QByteArray bigger(std::max(2 * m_buffer.size(), m_used + extra + 65536), Qt::Uninitialized);
        AdviseHugePages(bigger.data(), bigger.size());
        std::copy(m_buffer.constData(), m_buffer.constData() + m_used, bigger.data());
        m_buffer.swap(bigger);
    }
    return m_buffer.data() + m_used;
}

void ResultBytes::appendEncoded(QStringView text)
{
    // One UTF-16 unit never takes more than three bytes.
    const qsizetype n = text.size();
    char* const out = room(3 * n);
    // Results are nearly always plain ASCII, which the system encoding (UTF-8)
    // keeps byte for byte; the encoder takes over from the first other unit.
    const char16_t* const in = text.utf16();
    qsizetype i = 0;
    while (i < n && in[i] < 0x80) {
        out[i] = char(in[i]);
        ++i;
    }
    if (i == n) {
        m_used += n;
        return;
    }
    char* const end = m_encoder.appendToBuffer(out + i, text.sliced(i));
    m_used = end - m_buffer.constData();
}

void ResultBytes::append(QStringView text, QByteArrayView after)
{
    appendEncoded(text);
    std::copy(after.begin(), after.end(), room(after.size()));
    m_used += after.size();
}

void ResultBytes::appendRaw(QByteArrayView bytes)
{
    std::copy(bytes.begin(), bytes.end(), room(bytes.size()));
    m_used += bytes.size();
}

void ResultBytes::appendLine(QStringView text)
{
    append(text, "\r\n");
}

void ResultBytes::appendField(QStringView text)
{
    append(text, ",");
}

void ResultBytes::appendLineEnd()
{
    append({}, "\r\n");
}

QByteArray TextFileBytes(const QList<QString>& items)
{
    ResultBytes out;
    for (const QString& item : items)
        out.appendLine(item);
    return out.bytes().toByteArray();
}

QByteArray CommaDelimitedBytes(const QList<QString>& items)
{
    ResultBytes out;
    for (const QString& item : items)
        out.appendField(item);
    out.appendLineEnd();
    return out.bytes().toByteArray();
}

} // namespace hostrake
