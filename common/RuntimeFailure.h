#pragma once

#include <QString>

#include <exception>

namespace hostrake {

// Run-time failure numbers that command handlers report. The numbers are the
// ones users see in the "Application Error" box, so they never change.
namespace FailureNumber {
constexpr int InvalidArgument = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int SubscriptOutOfRange = 9;
constexpr int DivisionByZero = 11;
constexpr int FileNotFound = 53;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccessError = 75;
constexpr int DeviceIOError = 57;
constexpr int IndexOutOfBounds = 35600;
} // namespace FailureNumber

// A failure raised by a statement of a command handler (or by a routine it
// calls). Handlers catch it, report it and carry on with their next statement.
class RuntimeFailure : public std::exception {
public:
    RuntimeFailure(int number, QString description);

    int number() const noexcept { return m_number; }
    const QString& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

    static RuntimeFailure invalidArgument();
    static RuntimeFailure overflow();
    static RuntimeFailure subscriptOutOfRange();
    static RuntimeFailure divisionByZero();
    static RuntimeFailure indexOutOfBounds();
    // Why the file at path could not be opened for reading.
    static RuntimeFailure openFailure(const QString& path);

private:
    int m_number;
    QString m_description;
    QByteArray m_what;
};

} // namespace hostrake
