/*
 * Runs the studio's fly mode. It holds an optional FlyCamera and a speed that lasts across
 * flights. It starts the camera from the camera tracks' values at a row, steers it from keys
 * polled through GLFW and from mouse drags, and writes its pose back as keys in one editor
 * gesture. draw shows the ImGui controls and a table of camera tracks, and reports the buttons
 * pressed in Asked for the caller to act on.
 */
#include "FlyMode.hpp"

#include "LogoScene.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Studio {

namespace {

// Degrees a pixel of mouse, and a second of an arrow key held.
constexpr double degreesPerPixel = 0.2;
constexpr double degreesPerSecond = 60.0;

bool down(GLFWwindow* window, int key)
{
    return glfwGetKey(window, key) == GLFW_PRESS;
}

bool ctrlHeld(GLFWwindow* window)
{
    return down(window, GLFW_KEY_LEFT_CONTROL) || down(window, GLFW_KEY_RIGHT_CONTROL);
}

// Gives +1, -1 or 0; holding both keys cancels out.
int axis(GLFWwindow* window, int plus, int minus)
{
    return (down(window, plus) ? 1 : 0) - (down(window, minus) ? 1 : 0);
}

// Returns the tracks of the group named "camera", or an empty static list when there is none, so
// the returned reference stays valid.
const std::vector<const char*>& cameraTracks()
{
    for (const Demo::LogoScene::TrackGroup& group : Demo::LogoScene::trackGroups()) {
        if (std::strcmp(group.name, "camera") == 0) {
            return group.tracks;
        }
    }
    static const std::vector<const char*> none;
    return none;
}

// The pose field a track sets, or -1 for the tracks flying leaves alone.
int poseField(const char* track)
{
    const auto& names = Demo::LogoScene::cameraPoseTracks();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (std::strcmp(names[i], track) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A track that the editor does not have reads as 0.
double trackValue(const Tarnvel::TrackEditor& editor, const char* name, double row)
{
    const std::optional<std::size_t> track = editor.findTrack(name);
    return track ? editor.valueAt(*track, row) : 0.0;
}

} // namespace

std::optional<FlyCamera::Pose> FlyMode::pose() const
{
    return camera ? std::optional<FlyCamera::Pose>(camera->pose()) : std::nullopt;
}

void FlyMode::enter(const Tarnvel::TrackEditor& editor, double row)
{
    const auto& names = Demo::LogoScene::cameraPoseTracks();
    FlyCamera::Pose start;
    // The fields follow the same order as in FlyCamera::keys, so names[i] fills the matching pose
    // field.
    double* fields[] = {&start.x, &start.y, &start.z, &start.xrot, &start.yrot, &start.zrot};
    for (std::size_t i = 0; i < names.size(); ++i) {
        *fields[i] = trackValue(editor, names[i], row);
    }
    // emplace replaces a camera that is already flying, so entering again starts over from the
    // tracks.
    camera.emplace(start, unitsPerSecond);
}

bool FlyMode::keysHeld(GLFWwindow* window)
{
    // The same keys that flyHeldKeys reads; Ctrl is not checked here.
    for (int key : {GLFW_KEY_W, GLFW_KEY_A, GLFW_KEY_S, GLFW_KEY_D, GLFW_KEY_Q, GLFW_KEY_E, GLFW_KEY_LEFT,
             GLFW_KEY_RIGHT, GLFW_KEY_UP, GLFW_KEY_DOWN}) {
        if (down(window, key)) {
            return true;
        }
    }
    return false;
}

bool FlyMode::flyHeldKeys(GLFWwindow* window, double dt)
{
    // Ctrl+S saves and Ctrl+Q quits: with Ctrl down nothing flies.
    if (!camera || ctrlHeld(window) || dt <= 0.0) {
        return false;
    }
    // A stall (a slow frame) is not one long flight.
    dt = std::min(dt, 0.1);
    const int forward = axis(window, GLFW_KEY_W, GLFW_KEY_S);
    const int right = axis(window, GLFW_KEY_D, GLFW_KEY_A);
    const int up = axis(window, GLFW_KEY_E, GLFW_KEY_Q);
    const int turnRight = axis(window, GLFW_KEY_RIGHT, GLFW_KEY_LEFT);
    const int turnUp = axis(window, GLFW_KEY_UP, GLFW_KEY_DOWN);
    if (forward == 0 && right == 0 && up == 0 && turnRight == 0 && turnUp == 0) {
        return false;
    }
    // Arrows turn 60 degrees a second. A 0.016 s frame turns about 0.96 degrees; with dt capped at
    // 0.1, a stall turns at most 6 degrees.
    camera->turn(turnRight * degreesPerSecond * dt, turnUp * degreesPerSecond * dt);
    camera->move(forward, right, up, dt);
    return true;
}

bool FlyMode::look(float dx, float dy)
{
    if (!camera || (dx == 0.0f && dy == 0.0f)) {
        return false;
    }
    // Dragging up looks up (screen y grows downwards).
    camera->turn(dx * degreesPerPixel, -dy * degreesPerPixel);
    return true;
}

void FlyMode::faster(int steps)
{
    // A throwaway camera applies FlyCamera's 1.5x stepping and clamp, so the stored speed follows
    // the same rules whether or not a flight is on.
    FlyCamera probe(FlyCamera::Pose {}, unitsPerSecond);
    probe.faster(steps);
    setSpeed(probe.speed());
}

void FlyMode::setSpeed(double speed)
{
    // Built only so that its constructor clamps speed to slowest through fastest.
    FlyCamera probe(FlyCamera::Pose {}, speed);
    unitsPerSecond = probe.speed();
    if (camera) {
        camera->setSpeed(unitsPerSecond);
    }
}

std::string FlyMode::writeKeys(Tarnvel::TrackEditor& editor, int32_t row)
{
    if (!camera) {
        return "not flying: F flies the camera";
    }
    std::vector<Tarnvel::KeyRef> written;
    editor.beginGesture();
    bool done = true;
    // All pose keys go into one gesture; the first track that is missing or key that is refused
    // reverts it, so either every key is written or none.
    for (const auto& [name, value] : camera->keys()) {
        const std::optional<std::size_t> track = editor.findTrack(name);
        if (!track) {
            done = false;
            break;
        }
        const std::vector<Tarnvel::TrackKey>& keys = editor.keys(*track);
        // upper_bound finds the first key after row; the key at or before row gives the new key
        // its type, and a row before every key gets Linear. For example, with a Step key at 0 and
        // a key at 32, row 16 gets Step.
        auto after = std::upper_bound(keys.begin(), keys.end(), row,
            [](int32_t r, const Tarnvel::TrackKey& key) { return r < key.row; });
        const Tarnvel::SyncKeyType type = after == keys.begin() ? Tarnvel::SyncKeyType::Linear : std::prev(after)->type;
        if (!editor.addKey(*track, row, value, type)) {
            done = false;
            break;
        }
        written.push_back({*track, row});
    }
    if (!done) {
        // revertGesture undoes the keys added so far, and endGesture still closes the gesture that
        // was opened.
        editor.revertGesture();
        editor.endGesture();
        return "the camera's keys could not be written at row " + std::to_string(row) + " (nothing changed)";
    }
    editor.endGesture();
    // Afterwards only the keys just written are selected.
    editor.clearSelection();
    for (const Tarnvel::KeyRef& ref : written) {
        editor.select(ref, true);
    }
    return "wrote the camera at row " + std::to_string(row) + " (Ctrl+Z takes it back)";
}

FlyMode::Asked FlyMode::draw(const Tarnvel::TrackEditor& editor, double row)
{
    Asked asked;
    // A collapsed header draws nothing and asks for nothing.
    if (!ImGui::CollapsingHeader("Camera", ImGuiTreeNodeFlags_DefaultOpen)) {
        return asked;
    }
    if (camera) {
        ImGui::TextColored({1.0f, 0.85f, 0.35f, 1.0f}, "Flying: W/A/S/D, Q/E, arrows or drag the picture");
        if (ImGui::Button("Write keys (Ctrl+Enter)")) {
            asked.write = true;
        }
        ImGui::SameLine();
        if (ImGui::Button("Leave (F)")) {
            asked.leave = true;
        }
        // The slider edits a float copy; setSpeed clamps it and passes it to the camera in flight.
        float speed = static_cast<float>(unitsPerSecond);
        ImGui::SetNextItemWidth(-1.0f);
        if (ImGui::SliderFloat("##speed", &speed, static_cast<float>(FlyCamera::slowest),
                static_cast<float>(FlyCamera::fastest), "%.2f units/s (wheel, +/-)", ImGuiSliderFlags_Logarithmic)) {
            setSpeed(speed);
        }
    } else if (ImGui::Button("Fly the camera (F)")) {
        asked.enter = true;
    }
    // Every track the camera reads; flying sets the first six.
    const std::optional<FlyCamera::Pose> flown = pose();
    // Without a camera these are zeros, which the table never shows.
    const double flownValues[] = {flown ? flown->x : 0.0, flown ? flown->y : 0.0, flown ? flown->z : 0.0,
        flown ? flown->xrot : 0.0, flown ? flown->yrot : 0.0, flown ? flown->zrot : 0.0};
    if (ImGui::BeginTable("##camera", 3, ImGuiTableFlags_SizingStretchSame | ImGuiTableFlags_RowBg)) {
        ImGui::TableSetupColumn("track");
        ImGui::TableSetupColumn("tracks");
        ImGui::TableSetupColumn(camera ? "flown" : "");
        ImGui::TableHeadersRow();
        for (const char* name : cameraTracks()) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(name);
            ImGui::TableNextColumn();
            ImGui::Text("%.3f", trackValue(editor, name, row));
            ImGui::TableNextColumn();
            // poseField indexes flownValues in pose order. Tracks outside the pose show "wobble"
            // when they start with "noise" and "kept" otherwise. Pose tracks show nothing while
            // not flying.
            const int field = poseField(name);
            if (camera && field >= 0) {
                ImGui::Text("%.3f", flownValues[field]);
            } else if (field < 0) {
                ImGui::TextDisabled("%s", std::strncmp(name, "noise", 5) == 0 ? "wobble" : "kept");
            }
        }
        ImGui::EndTable();
    }
    return asked;
}

} // namespace Studio
