// The dialogs' surface over the engine's memory display driver: rectangles into its frame buffer, texts
// through its text slot (so that dialogs use the driver's own font and metrics), images pixel by pixel.
#pragma once

#include "Dialogs/dialogsystem.h"
#include "Engine/drivers.h"

namespace Quillomere
{

class DriverSurface : public DialogSurface
{
public:
    DriverSurface(EngineArena& arena, MemoryDisplayDriver& driver);
    ~DriverSurface() override;
    DriverSurface(const DriverSurface&) = delete;
    DriverSurface& operator=(const DriverSurface&) = delete;

    int32_t Width() const override { return m_driver.Width(); }
    int32_t Height() const override { return m_driver.Height(); }
    void FillRect(int32_t l, int32_t t, int32_t r, int32_t b, uint8_t colour, int32_t iRun) override;
    void Text(int32_t x, int32_t y, uint8_t colour, uint8_t paper, int16_t font, const char* pch,
              int32_t cch) override;
    void FontMetrics(int16_t font, int32_t& cx, int32_t& cy) override;
    void Image(int32_t x, int32_t y, int32_t cx, int32_t cy, const uint8_t* pb) override;
    std::vector<uint8_t> ReadPixels(int32_t l, int32_t t, int32_t r, int32_t b) override;
    void WritePixels(int32_t l, int32_t t, int32_t r, int32_t b, const std::vector<uint8_t>& ab) override;

private:
    // Every pixel of a rectangle (inclusive corners) that lies on the surface, row by row.
    template <typename Visit>
    void EachPixel(int32_t l, int32_t t, int32_t r, int32_t b, Visit visit) const;
    static constexpr uint32_t kTextBuffer = 2048;
    EngineArena& m_arena;
    MemoryDisplayDriver& m_driver;
    EAddr m_addrRecord = kNullAddr;
};

} // namespace Quillomere
