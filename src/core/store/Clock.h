#pragma once
#include <QDateTime>
#include <memory>

namespace clb::store {

// "Now" and "today" for every period choice; tests inject a fixed clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime t) : t_(std::move(t)) {}
    QDateTime now() const override { return t_; }
    void set(const QDateTime& t) { t_ = t; }
private:
    QDateTime t_;
};

using ClockPtr = std::shared_ptr<Clock>;

} // namespace clb::store