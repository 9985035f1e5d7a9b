// Keys and drags into movement values.
#include "navinput.h"

#include <X11/keysym.h>

namespace Quillomere
{

namespace
{

constexpr float kStep = 0.1f;
// Five degrees.
constexpr float kTurn = 0.0872664626f;
// In double, so that whole pixels give the turns and moves as written (20 pixels are 0.1f, not a float
// product's neighbour of it).
constexpr double kTurnPerPixel = 0.005;
constexpr double kMovePerPixel = 0.01;

} // namespace

bool KeyMovement(uint32_t uKeySym, SvxMovement& movement)
{
    movement = SvxMovement{};
    switch (uKeySym)
    {
    case XK_Up:
        movement.fZ = kStep;
        return true;
    case XK_Down:
        movement.fZ = -kStep;
        return true;
    case XK_Left:
        movement.fYaw = kTurn;
        return true;
    case XK_Right:
        movement.fYaw = -kTurn;
        return true;
    default:
        return false;
    }
}

void CvxDragMovement::Press(int32_t x, int32_t y) noexcept
{
    m_fDragging = true;
    m_x = x;
    m_y = y;
}

void CvxDragMovement::Release() noexcept
{
    m_fDragging = false;
}

bool CvxDragMovement::Motion(int32_t x, int32_t y, SvxMovement& movement) noexcept
{
    movement = SvxMovement{};
    if (!m_fDragging || (x == m_x && y == m_y))
        return false;
    movement.fYaw = static_cast<float>(kTurnPerPixel * double(m_x - x));
    movement.fZ = static_cast<float>(kMovePerPixel * double(m_y - y));
    m_x = x;
    m_y = y;
    return true;
}

} // namespace Quillomere
