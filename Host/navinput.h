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

// Movement keys held down: a press moves one step at once (a tap is a step, as KeyMovement gives it); a key
// held longer keeps moving ten steps a second for as long as it is down, whatever the server's key repeats,
// until it is released. Times are in seconds of one steady clock.
class CvxHeldKeys
{
public:
    // The key went down: false for a key that moves nothing or is down already (a repeat), else its first
    // step.
    bool Press(uint32_t uKeySym, double dNow, SvxMovement& movement);
    // The key went up: its movement since the last Advance, up to now; false when it was not down.
    bool Release(uint32_t uKeySym, double dNow, SvxMovement& movement);
    // The movement of every key down since the last Advance (or its press); false when nothing moved.
    bool Advance(double dNow, SvxMovement& movement);

private:
    struct SvxHeld
    {
        uint32_t uKeySym = 0;
        double dPressed = 0.0;
        // The steps given so far, the first one included.
        double dSteps = 0.0;
    };
    // The steps the key is owed at the time; adds them to the movement.
    static void Catch(SvxHeld& held, double dNow, SvxMovement& movement);

    // At most the four movement keys are down at once.
    SvxHeld m_aHeld[4];
    int32_t m_cHeld = 0;
};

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
