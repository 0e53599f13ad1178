#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdio>

namespace hostrake::bench {

// One memory figure of this process ("VmHWM", "VmRSS"), in megabytes.
inline double memoryFieldMB(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = field + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// Peak resident memory of this process so far, in megabytes.
inline double peakMemoryMB()
{
    return memoryFieldMB("VmHWM");
}

// Resident memory of this process now, in megabytes.
inline double currentMemoryMB()
{
    return memoryFieldMB("VmRSS");
}

// Command line: "--count N" sets the input size (a smoke run uses a small one).
inline int countArgument(int argc, char** argv, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--count")
            return QByteArray(argv[i + 1]).toInt();
    }
    return fallback;
}

template <class F> double seconds(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace hostrake::bench
