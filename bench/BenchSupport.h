#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdio>

namespace hostrake::bench {

// Peak resident memory of this process so far, in megabytes.
inline double peakMemoryMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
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

template <class F>
double seconds(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace hostrake::bench
