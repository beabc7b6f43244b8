#pragma once

#include <QString>

#include <stdexcept>

// The engine's exception: raised with a user-readable message (often Russian, as the system defines it).
// Loaders of files do not raise it (they return false and leave their object empty), except for a file past the
// bounds on what it may make us allocate (EGR32_ZelTooLarge).
class EGR32_ZelException : public std::runtime_error
{
public:
    explicit EGR32_ZelException(const QString& AMessage)
        : std::runtime_error(AMessage.toStdString()), FMessage(AMessage)
    {
    }
    const QString& Message() const noexcept { return FMessage; }

private:
    QString FMessage;
};
