#pragma once

#include <QString>
#include <stdexcept>

namespace kvartson {

// An error that is shown to the user as it stands: its text is the message of
// the error box.
class UserError : public std::runtime_error
{
public:
    explicit UserError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace kvartson
