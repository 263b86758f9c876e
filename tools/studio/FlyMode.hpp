// Studio::FlyMode: flying the preview's camera while the show is paused, and
// writing where it got to as keys. Entered from the camera the tracks give
// at the cursor row; while on, the scene draws from the flown pose (see
// LogoScene::overrideCamera) and the author moves with W/A/S/D, Q/E (down,
// up), turns with the mouse dragged over the picture or the arrow keys, and
// sets the speed with the wheel or +/-. "Write keys" puts the pose on the
// camera tracks at the cursor row as one undo step; leaving returns the
// picture to the tracks' camera. The Camera section it draws lists every
// track the camera reads, from the scene's table. The studio holds one for
// its run.
#pragma once

#include "FlyCamera.hpp"

#include "sync/TrackEditor.hpp"

#include <cstdint>
#include <optional>
#include <string>

struct GLFWwindow;

namespace Studio {

class FlyMode {
public:
    bool active() const { return camera.has_value(); }
    // The pose the scene draws from, while flying.
    std::optional<FlyCamera::Pose> pose() const;
    double speed() const { return unitsPerSecond; }

    // From the camera the tracks give at row.
    void enter(const Tarnvel::TrackEditor& editor, double row);
    void leave() { camera.reset(); }

    // The movement and turning keys held now, over dt seconds. True when
    // the pose changed.
    bool flyHeldKeys(GLFWwindow* window, double dt);
    // Any of them held: the studio keeps drawing while they are.
    static bool keysHeld(GLFWwindow* window);
    // The mouse dragged over the picture by this many pixels.
    bool look(float dx, float dy);
    void faster(int steps);
    void setSpeed(double speed);

    // The pose as keys at row on the pose's tracks, one undo step; a key
    // already there keeps its type, a new one takes the type of the key
    // before it (linear when there is none). The keys written become the
    // selection. Returns what to tell the author.
    std::string writeKeys(Tarnvel::TrackEditor& editor, int32_t row);

    // What the author asked for in the Camera section.
    struct Asked {
        bool enter = false;
        bool leave = false;
        bool write = false;
    };
    // The Camera section, into the current ImGui window.
    Asked draw(const Tarnvel::TrackEditor& editor, double row);

private:
    std::optional<FlyCamera> camera;
    // Kept from one flight to the next.
    double unitsPerSecond = 5.0;
};

} // namespace Studio
