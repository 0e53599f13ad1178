/*
 * Builds the numbered failures that command handlers report, each pairing a fixed number with its
 * message, and picks an open failure from what the file system says about a path.
 */
#include "RuntimeFailure.h"

#include <QFileInfo>

namespace hostrake {

// m_what is built from m_description, which the member order initialises first, and holds the
// UTF-8 form that what() points into for the failure's lifetime.
RuntimeFailure::RuntimeFailure(int number, QString description)
    : m_number(number)
    , m_description(std::move(description))
    , m_what(m_description.toUtf8())
{
}

RuntimeFailure RuntimeFailure::invalidArgument()
{
    return {FailureNumber::InvalidArgument, QStringLiteral("Invalid procedure call or argument")};
}

RuntimeFailure RuntimeFailure::overflow()
{
    return {FailureNumber::Overflow, QStringLiteral("Overflow")};
}

RuntimeFailure RuntimeFailure::subscriptOutOfRange()
{
    return {FailureNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range")};
}

RuntimeFailure RuntimeFailure::divisionByZero()
{
    return {FailureNumber::DivisionByZero, QStringLiteral("Division by zero")};
}

RuntimeFailure RuntimeFailure::indexOutOfBounds()
{
    return {FailureNumber::IndexOutOfBounds, QStringLiteral("Index out of bounds")};
}

// Tested in order: a folder gives 75, a missing entry 53 and an unreadable one 70; anything else
// falls back to 75.
RuntimeFailure RuntimeFailure::openFailure(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return {FailureNumber::PathFileAccessError, QStringLiteral("Path/File access error")};
    if (!info.exists())
        return {FailureNumber::FileNotFound, QStringLiteral("File not found")};
    if (!info.isReadable())
        return {FailureNumber::PermissionDenied, QStringLiteral("Permission denied")};
    return {FailureNumber::PathFileAccessError, QStringLiteral("Path/File access error")};
}

} // namespace hostrake
