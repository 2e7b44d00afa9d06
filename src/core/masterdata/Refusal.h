#pragma once
#include <QString>
#include <stdexcept>

namespace clb::masterdata {

// A row the rules refuse to store or delete. The message is the one the user
// reads in an "Attenzione!" box; the window keeps the row for correction.
class Refusal : public std::runtime_error {
public:
    explicit Refusal(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }
private:
    QString message_;
};

} // namespace clb::masterdata
