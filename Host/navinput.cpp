// Keys and drags into movement values.
#include "Host/navinput.h"

#include <X11/keysym.h>

namespace Quillomere
{

namespace
{

// Key symbols and pointer positions become movement values here, and what is handed out is what is
// new since the last report. A held key is charged by elapsed time: its entry keeps the moment of
// the press and the steps already given, and Release and Advance both pay the difference through
// Catch. A drag does the same with pixels, measuring from the last position it reported.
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

namespace
{

constexpr double kStepsPerSecond = 10.0;

void Add(SvxMovement& sum, const SvxMovement& step, double dSteps)
{
    sum.fX += static_cast<float>(step.fX * dSteps);
    sum.fY += static_cast<float>(step.fY * dSteps);
    sum.fZ += static_cast<float>(step.fZ * dSteps);
    sum.fPitch += static_cast<float>(step.fPitch * dSteps);
    sum.fRoll += static_cast<float>(step.fRoll * dSteps);
    sum.fYaw += static_cast<float>(step.fYaw * dSteps);
}

} // namespace

void CvxHeldKeys::Catch(SvxHeld& held, double dNow, SvxMovement& movement)
{
    // The debt is counted from the press, not from the last call, so uneven frame times add no
    // drift. Pressed at 2.0 and advanced at 2.25, a key is owed 2.5 steps; one was given at the
    // press, so 1.5 are added.
    const double dOwed = (dNow - held.dPressed) * kStepsPerSecond;
    // Within the first tenth of a second the debt is below the step already given, so a tap stays
    // one step and nothing is taken back.
    if (!(dOwed > held.dSteps))
        return;
    SvxMovement step;
    KeyMovement(held.uKeySym, step);
    Add(movement, step, dOwed - held.dSteps);
    held.dSteps = dOwed;
}

bool CvxHeldKeys::Press(uint32_t uKeySym, double dNow, SvxMovement& movement)
{
    for (int32_t i = 0; i < m_cHeld; ++i)
        if (m_aHeld[i].uKeySym == uKeySym)
        {
            movement = SvxMovement{};
            return false;
        }
    // Repeats are refused above and KeyMovement knows four keys, so the array bound matters only
    // if more keys are added there.
    if (!KeyMovement(uKeySym, movement) || m_cHeld == int32_t(sizeof m_aHeld / sizeof m_aHeld[0]))
        return false;
    m_aHeld[m_cHeld++] = SvxHeld{uKeySym, dNow, 1.0};
    return true;
}

bool CvxHeldKeys::Release(uint32_t uKeySym, double dNow, SvxMovement& movement)
{
    movement = SvxMovement{};
    for (int32_t i = 0; i < m_cHeld; ++i)
    {
        if (m_aHeld[i].uKeySym != uKeySym)
            continue;
        Catch(m_aHeld[i], dNow, movement);
        // The last entry fills the gap; order is free to change because movements are summed.
        m_aHeld[i] = m_aHeld[--m_cHeld];
        return movement != SvxMovement{};
    }
    return false;
}

bool CvxHeldKeys::Advance(double dNow, SvxMovement& movement)
{
    movement = SvxMovement{};
    for (int32_t i = 0; i < m_cHeld; ++i)
        Catch(m_aHeld[i], dNow, movement);
    return movement != SvxMovement{};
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
    // Old minus new: dragging from x 100 to 120 gives a yaw of -0.1.
    movement.fYaw = static_cast<float>(kTurnPerPixel * double(m_x - x));
    movement.fZ = static_cast<float>(kMovePerPixel * double(m_y - y));
    m_x = x;
    m_y = y;
    return true;
}

} // namespace Quillomere
