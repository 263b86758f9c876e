// A window with the timeline and key inspector over the real track sources,
// for looking at the panel and driving it with xdotool under Xvfb. It plays a
// pretend clock (Space toggles it, 24 rows a second), follows seeks and loops,
// and never writes a track file: on exit it prints the tracks the session
// changed, in their text form, so a driven session can be checked.
//
//   timeline_harness [--tracks DIR] [--tune FILE] [--row R] [--size WxH]
//
// The panel's edit keys come from the window's key events, as in the studio
// (a tap shorter than a frame counts). With HARNESS_DEBUG set it prints the
// keys and characters ImGui sees each frame: a key pressed and released
// between two frames is never seen down there (this ImGui keeps only the key
// state), so Space and Escape, read from it, must be held longer than a frame.
#include "TimelinePanel.hpp"
#include "TrackGroups.hpp"
#include "TunePeaks.hpp"

#include "ShowConstants.hpp"
#include "sync/TrackFiles.hpp"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <time.h>
#include <vector>

namespace {

constexpr double rowsPerSecond = Demo::Show::rowsPerSecond;

// CPU time of this thread: what building the panel costs, apart from the
// renderer's threads and from waiting on a loaded machine.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

} // namespace

int main(int argc, char** argv)
{
    std::string tracks = KELMIRAPUT_SOURCE_DIR "/content/tracks";
    std::string tune = KELMIRAPUT_BIN_DIR "/data/selvo_02.mp3";
    double row = 0.0;
    int width = 1600;
    int height = 900;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--tracks") {
            tracks = argv[i + 1];
        } else if (option == "--tune") {
            tune = argv[i + 1];
        } else if (option == "--row") {
            row = std::atof(argv[i + 1]);
        } else if (option == "--size") {
            std::sscanf(argv[i + 1], "%dx%d", &width, &height);
        } else {
            std::cerr << "timeline_harness: unknown option " << option << "\n";
            return 2;
        }
    }

    // The compiled files go nowhere the show reads.
    Tarnvel::TrackFiles files(tracks, "/nonexistent/sync");
    Tarnvel::TrackEditor editor = files.load(Studio::sceneTrackNames());
    Studio::TimelinePanel panel(editor);
    Studio::TunePeaks peaks = Studio::readTunePeaks(tune, 8192);
    double tuneRows = peaks.seconds * rowsPerSecond;
    panel.setWaveform(peaks.peaks, tuneRows);
    std::cout << "tune " << peaks.seconds << " s, " << tuneRows << " rows" << std::endl;

    if (!glfwInit()) {
        std::cerr << "timeline_harness: no display\n";
        return 1;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    GLFWwindow* window = glfwCreateWindow(width, height, "timeline harness", nullptr, nullptr);
    if (!window) {
        std::cerr << "timeline_harness: cannot create a window\n";
        return 1;
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    // Queued before ImGui's callback, which chains to this one.
    static std::vector<Studio::TimelineCommand> commands;
    glfwSetKeyCallback(window, [](GLFWwindow*, int key, int, int action, int mods) {
        if (action == GLFW_PRESS) {
            if (auto command = Studio::timelineCommandForKey(key, mods)) {
                commands.push_back(*command);
            }
        }
    });
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    // Under a loaded software renderer a frame can take a quarter of a second;
    // driven clicks then need more time to count as a double-click.
    ImGui::GetIO().MouseDoubleClickTime = 0.8f;
    ImGui_ImplGlfw_InitForOpenGL(window, true);
    ImGui_ImplOpenGL3_Init("#version 330");

    bool playing = false;
    double previous = glfwGetTime();
    double started = previous;
    long frames = 0;
    double panelSeconds = 0.0;
    while (!glfwWindowShouldClose(window)) {
        glfwPollEvents();
        double now = glfwGetTime();
        if (playing) {
            row += (now - previous) * rowsPerSecond;
            if (auto loop = panel.loopRange(); loop && row >= loop->to) {
                row = loop->from;
            }
        }
        previous = now;

        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        ImGuiIO& io = ImGui::GetIO();
        if (std::getenv("HARNESS_DEBUG")) {
            for (ImWchar c : io.InputQueueCharacters) {
                std::cout << "char " << c << std::endl;
            }
            for (int k = 0; k < 512; ++k) {
                if (io.KeysDown[k]) {
                    std::cout << "down " << k << " text " << io.WantTextInput << std::endl;
                }
            }
        }
        if (!io.WantTextInput && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Space), false)) {
            playing = !playing;
        }
        if (!io.WantTextInput && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
            glfwSetWindowShouldClose(window, 1);
        }
        double panelStart = threadSeconds();
        float inspectorHeight = 170.0f;
        ImGui::SetNextWindowPos({0.0f, 0.0f});
        ImGui::SetNextWindowSize({io.DisplaySize.x, io.DisplaySize.y - inspectorHeight});
        ImGui::Begin("Timeline", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
        Studio::TimelineActions actions = panel.draw({row, true, commands});
        commands.clear();
        ImGui::End();
        ImGui::SetNextWindowPos({0.0f, io.DisplaySize.y - inspectorHeight});
        ImGui::SetNextWindowSize({io.DisplaySize.x, inspectorHeight});
        ImGui::Begin("Key", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
        Studio::TimelineActions inspected = panel.drawInspector({row, true, {}});
        ImGui::End();
        panelSeconds += threadSeconds() - panelStart;
        if (actions.seekRow) {
            row = *actions.seekRow;
            std::cout << "seek " << row << std::endl;
        }
        if (actions.loopChanged || inspected.loopChanged) {
            if (auto loop = panel.loopRange()) {
                std::cout << "loop " << loop->from << " " << loop->to << std::endl;
            } else {
                std::cout << "loop none" << std::endl;
            }
        }

        ImGui::Render();
        int fbWidth = 0;
        int fbHeight = 0;
        glfwGetFramebufferSize(window, &fbWidth, &fbHeight);
        glViewport(0, 0, fbWidth, fbHeight);
        glClearColor(0.08f, 0.08f, 0.1f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        glfwSwapBuffers(window);
        ++frames;
    }
    std::cout << "frames " << frames << ", " << (glfwGetTime() - started) * 1000.0 / std::max(1L, frames)
              << " ms each; the panels took " << panelSeconds * 1000.0 / std::max(1L, frames)
              << " ms of CPU a frame" << std::endl;

    for (std::size_t track : editor.changedTracks()) {
        std::cout << "changed " << editor.trackName(track) << "\n" << Tarnvel::formatTrackText(editor.text(track));
    }
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
