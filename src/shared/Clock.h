#pragma once

#include <QDate>
#include <QDateTime>

// The one source of "today" and "now"; tests replace it with a fixed clock.
class IClock
{
public:
    virtual ~IClock() = default;
    virtual QDateTime Now() const = 0;
    QDate Today() const { return Now().date(); }
};

class TSystemClock final : public IClock
{
public:
    QDateTime Now() const override;
};

class TFixedClock final : public IClock
{
public:
    explicit TFixedClock(QDateTime now) : fNow(std::move(now)) {}
    QDateTime Now() const override { return fNow; }
    void Set(QDateTime now) { fNow = std::move(now); }

private:
    QDateTime fNow;
};

// The process-wide system clock.
const IClock &SystemClock();
