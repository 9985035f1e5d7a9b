// How view turns keys and mouse drags into the six movement values of the browser's navigation call.
#pragma once

#include <cstdint>

namespace Quillomere
{

// The navigation bar's movement values, in GetMovement's order: moves to the right, up and forward (in units
// of the NavigationInfo's speed), and turns about the camera's X axis, its view direction and the vertical
// (radians; a turn about the vertical adds to Pan).
struct SvxMovement
{
    float fX = 0.0f;
    float fY = 0.0f;
    float fZ = 0.0f;
    float fPitch = 0.0f;
    float fRoll = 0.0f;
    float fYaw = 0.0f;

    bool operator==(const SvxMovement&) const = default;
};

// Up and Down move 0.1 forward and back, Left and Right turn 5 degrees; false for any other key.
bool KeyMovement(uint32_t uKeySym, SvxMovement& movement);

// A drag with the left button: each horizontal pixel turns 0.005 radians (to the right takes from Pan), each
// vertical pixel moves 0.01 (up is forward).
class CvxDragMovement
{
public:
    void Press(int32_t x, int32_t y) noexcept;
    void Release() noexcept;
    // The movement since the last position of the drag; false when no drag is on or nothing moved.
    bool Motion(int32_t x, int32_t y, SvxMovement& movement) noexcept;

private:
    bool m_fDragging = false;
    int32_t m_x = 0;
    int32_t m_y = 0;
};

} // namespace Quillomere
