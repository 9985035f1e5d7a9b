// The clock behind every time the engine reads: a steady one for the player, a manual one for tests.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

namespace Quillomere
{

class Clock
{
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes back.
    virtual uint32_t Milliseconds() const = 0;
    // Gives the processor away for about ms milliseconds (waits of programs sleep here, never spin).
    virtual void Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

class SteadyClock : public Clock
{
public:
    SteadyClock() : m_start(std::chrono::steady_clock::now()) {}
    uint32_t Milliseconds() const override
    {
        auto d = std::chrono::steady_clock::now() - m_start;
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    }

private:
    std::chrono::steady_clock::time_point m_start;
};

// Moves only when told to.
class ManualClock : public Clock
{
public:
    uint32_t Milliseconds() const override { return m_ms; }
    void Advance(uint32_t ms) { m_ms += ms; }
    // Sleeping moves the clock on by the time asked, so that waits end at once and exactly.
    void Sleep(uint32_t ms) override
    {
        m_ms += ms;
        ++m_sleeps;
    }
    int Sleeps() const { return m_sleeps; }
    void Set(uint32_t ms) { m_ms = ms; }

private:
    uint32_t m_ms = 0;
    int m_sleeps = 0;
};

} // namespace Quillomere
