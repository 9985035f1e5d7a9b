// The clock behind every time the engine reads: a steady one for the player, a manual one for tests.
#pragma once

#include <chrono>
#include <cstdint>

namespace Quillomere
{

class Clock
{
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes back.
    virtual uint32_t Milliseconds() const = 0;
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
    void Set(uint32_t ms) { m_ms = ms; }

private:
    uint32_t m_ms = 0;
};

} // namespace Quillomere
