// Canvas storage.
#include "Controls/canvas.h"

#include <algorithm>

namespace Quillomere
{

CvxCanvas::CvxCanvas(int32_t iWidth, int32_t iHeight, SvxRGBA fill)
{
    Resize(iWidth, iHeight, fill);
}

void CvxCanvas::Resize(int32_t iWidth, int32_t iHeight, SvxRGBA fill)
{
    m_iWidth = std::clamp(iWidth, 0, kMaxSide);
    m_iHeight = std::clamp(iHeight, 0, kMaxSide);
    m_aPixels.assign(size_t(m_iWidth) * size_t(m_iHeight), fill);
}

void CvxCanvas::Fill(SvxRGBA fill)
{
    std::fill(m_aPixels.begin(), m_aPixels.end(), fill);
}

std::vector<uint8_t> RgbOfCanvas(const CvxCanvas& canvas)
{
    std::vector<uint8_t> ab;
    ab.reserve(size_t(canvas.Width()) * size_t(canvas.Height()) * 3);
    for (const SvxRGBA& p : canvas.Pixels())
    {
        ab.push_back(p.r);
        ab.push_back(p.g);
        ab.push_back(p.b);
    }
    return ab;
}

} // namespace Quillomere
