// Kelmiraput: the setup dialog, then the window, the tune and the show until
// track "e" turns negative or the viewer presses Escape or closes the window.
#include "Demo.hpp"
#include "DisplaySettings.hpp"
#include "FrameLoop.hpp"
#include "SetupDialog.hpp"
#include "core/VertexArray.hpp"
#include "core/Window.hpp"
#include "sync/MusicPlayer.hpp"
#include "sync/SyncDevice.hpp"
#include "sync/SyncTrack.hpp"

int main()
{
    DisplaySettings settings = defaultDisplaySettings();

    if (showSetupDialog(settings) == 0) {
        return -1;
    }

    bool fullscreen = settings.windowed != 1;
    bool vsync = settings.vsync == 1;

    Tarnvel::Window& window = Tarnvel::Window::instance();
    window.create(settings.width, settings.height, "Tarnvel", fullscreen, vsync);
    window.initGlew();

    Tarnvel::VertexArray::instance().bind();
    Tarnvel::SyncDevice::instance();

    Tarnvel::MusicPlayer& player = Tarnvel::MusicPlayer::instance();
    player.open("./data/selvo_02.mp3", 180.0);
    player.play();

    Demo::Demo demo;
    {
        Tarnvel::SyncTrack end("e");
        Demo::runFrameLoop(demo, [&end] { return end.value(); });
    }
    return 0;
}
