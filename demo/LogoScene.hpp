// Demo::LogoScene: the show's only scene. Built by Demo::Demo before the
// frame loop starts, it loads every resource of the show (seven images, two
// particle clouds, the keyframe tracks, six window-sized framebuffers and five
// fullscreen passes) and lives until the end of the run, or, in the studio,
// until it is built again (another picture size); a saved picture or point
// cloud replaces only its own texture or cloud. Each frame update() moves the
// camera and refreshes the spectrum; render() runs the pass chain:
// particles, blur, images, blend with the previous state, feedback, and
// post-processing into the window.
#pragma once

#include "LoadFaults.hpp"
#include "ParticleContainer.hpp"
#include "Point.hpp"
#include "core/DataRoot.hpp"
#include "core/Scene.hpp"
#include "gfx/Fbo.hpp"
#include "gfx/ScreenPass.hpp"
#include "gfx/Texture.hpp"
#include "sync/SyncTrack.hpp"

#include <glm/glm.hpp>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Tarnvel {
class Image;
}

namespace Demo {

class LogoScene : public Tarnvel::Scene {
public:
    // The framebuffers of a frame, by the role they play in it. The two state
    // framebuffers swap roles every frame.
    enum class Frame { Particles, Blur, DirBlur, Blend, CurrentState, PreviousState, Window };
    enum class Blend { Keep, Additive, Off };

    // A texture a pass reads: bound on unit (activate, then bind), with the
    // sampler uniform that reads it set to the unit right after, unless
    // sampler is null (the pass then sets it among its uniforms).
    struct Input {
        std::variant<Tarnvel::Texture*, Frame> texture;
        unsigned unit;
        const char* sampler;
        bool unbindAfterDraw = false;
    };
    // A uniform set by name on the pass's program, from its source.
    struct Uniform {
        const char* name;
        std::variant<std::function<float()>, std::function<int()>, std::function<glm::vec2()>> value;
    };
    // One pass of the frame: blend state, program, then its inputs and
    // uniforms in the order listed, the draw, the unbinds, and the pop of its
    // target. Passes without a program (the particles) make their programs
    // current in draw.
    struct Pass {
        const char* name;
        Frame target;
        Tarnvel::ShaderProgram* program;
        Blend blend;
        std::vector<std::variant<Input, Uniform>> steps;
        std::function<void()> draw;
    };

    // Reads every file below dataRoot (img/, shaders/, raw/); the tracks come
    // from the sync device, which has a root of its own. With StandIn, a
    // picture that does not decode or a point cloud that is missing or empty
    // is replaced by a stand-in and listed in loadFaults() instead of thrown.
    explicit LogoScene(const Tarnvel::DataRoot& dataRoot = Tarnvel::DataRoot(),
        LoadFaults faults = LoadFaults::Throw);
    ~LogoScene() override;

    LogoScene(const LogoScene&) = delete;
    LogoScene& operator=(const LogoScene&) = delete;

    void update(double dt) override;
    void render() override;
    // The frame's passes up to the last one that feeds the next frame: every
    // pass of render() but the one into the window, which nothing later
    // reads. A frame rendered this way leaves the feedback state as render()
    // would, at about two thirds of the cost: for frames rendered only to
    // reach a position (a pre-roll), never shown.
    void renderState();
    // render() (or renderState(), without the window pass) from the blend
    // on: the picture the frame brings is what Frame::DirBlur holds (a copy
    // of one rendered before at the same moment with the same tracks but
    // those of stateBlendTracks()), blended into the state as a whole frame
    // would. For a pre-roll again after an edit of the blend's tracks, at
    // about half the cost.
    void renderFromBlend(bool windowPass);
    // Sets the scene's clock ("iGlobalTime", the noise of the camera, the
    // particles' clock) to this many seconds, as if the show had played that
    // long: where playing from the start would have it at a music position.
    void placeClock(double seconds);
    // Clears both feedback states to black with no trails, as a show that
    // starts has them: a pre-roll starts from this rather than from another
    // position's trails, which its first frames would only have to fade.
    void clearState();

    static std::vector<Point> loadPoints(const char* path);

    // Where the camera stands and how it is turned, as its tracks say it:
    // the eye, and the turns about x, y and z in degrees (the field of view
    // and the noise wobble on top are the tracks' still).
    struct CameraPose {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        double xrot = 0.0;
        double yrot = 0.0;
        double zrot = 0.0;
    };
    // The track of each field of CameraPose, in its order.
    static const std::array<const char*, 6>& cameraPoseTracks();
    // While set, update() places the camera here rather than where its tracks
    // say (the studio's free camera); reset, the tracks drive it again.
    void overrideCamera(std::optional<CameraPose> pose) { cameraOverride = pose; }

    // The scene's tracks, grouped by what they drive: every track the scene
    // reads, once (the show's end track is the demo's, not the scene's).
    // Whatever lists or edits the tracks takes them from here.
    struct TrackGroup {
        const char* name;
        std::vector<const char*> tracks;
    };
    static const std::vector<TrackGroup>& trackGroups();
    // The tracks only the pass into the window reads: a change to them
    // leaves what a frame hands the next (the feedback state) as it was.
    static const std::vector<const char*>& windowPassTracks();
    // The tracks only the passes that blend a frame's picture into the
    // feedback state read (the blend and the feedback step): a change to
    // them leaves the picture a frame brings (Frame::DirBlur) as it was.
    static const std::vector<const char*>& stateBlendTracks();
    // The track by which the blend keeps the previous state every 1/30 s
    // (capped at 0.985): how long the trails last beyond the feedback
    // step's own fade.
    static constexpr const char* blendHoldTrack = "wmax";
    // The files each program of the scene is built from, below the data
    // root, by the name of the pass that runs it ("particles": both clouds'
    // program).
    struct ShaderFiles {
        const char* pass;
        const char* fragment;
        const char* vertex;
    };
    static const std::vector<ShaderFiles>& shaderFiles();
    // Where each track goes: the uniform of a pass it sets, or the value of
    // the camera it moves ("camera" for pass). A track may feed several
    // places; the uniforms the passes set from tracks are looked up here, so
    // a use missing from this table stops the scene being built.
    struct TrackUse {
        const char* track;
        const char* pass;
        const char* target;
        // How the value is changed on its way, when it is not passed as it is.
        const char* how = "";
    };
    static const std::vector<TrackUse>& trackUses();

    // The frame's passes in the order render() runs them.
    const std::vector<Pass>& passes() const { return passTable; }
    // The framebuffer playing role in the frame last rendered (or about to
    // be, before the first render).
    Tarnvel::Fbo& framebuffer(Frame role) const;
    // The main cloud, whose program holds the camera matrices.
    ParticleContainer& jooh() { return joohParticles; }
    ParticleContainer& mies() { return miesParticles; }

    // Called around each pass of render() with its index in passes():
    // before it (finished false) and after it (true). The studio times the
    // passes this way.
    void setPassObserver(std::function<void(std::size_t pass, bool finished)> observer)
    {
        passObserver = std::move(observer);
    }
    // How many times render() has run in this process.
    static long renderCount();

    // The pictures and point clouds the scene reads, below its data root
    // ("img/foo.png", "raw/jooh.txt").
    static const std::vector<std::string>& imageFiles();
    static const std::vector<std::string>& pointCloudFiles();
    // What a StandIn build could not load (empty for Throw).
    const std::vector<LoadFault>& loadFaults() const { return faults; }
    // The studio's reloads of one file: the caller decodes (and so can fail)
    // first; these only put the result in place, so the last good picture or
    // cloud draws until a new one has been read whole. Each returns false for
    // a file the scene does not read. The picture is 4-channel pixels.
    bool replaceImage(const std::string& file, const Tarnvel::Image& image);
    bool replacePointCloud(const std::string& file, const std::vector<Point>& points);

private:
    void drawParticles();
    // From the first pass given to the last that feeds the next frame, or
    // to the window's.
    void renderPasses(std::size_t first, bool windowPass);
    // The first pass that reads the previous state: the blend.
    std::size_t firstStatePass() const;
    void runPass(const Pass& pass);
    Tarnvel::Texture& inputTexture(const Input& input) const;
    std::vector<Pass> buildPasses();
    Tarnvel::Texture* imageTexture(const std::string& file);
    void loadWithStandIns(const Tarnvel::DataRoot& dataRoot);

    float time;
    std::unique_ptr<float[]> spectrum;

    Tarnvel::Texture particleTexture;
    Tarnvel::Texture splashA;
    Tarnvel::Texture splashB;
    Tarnvel::Texture splashC;
    Tarnvel::Texture logoTexture;
    Tarnvel::Texture titleTexture;
    Tarnvel::Texture credTexture;
    Tarnvel::Texture spectrumTexture;

    ParticleContainer joohParticles;
    ParticleContainer miesParticles;

    // The tracks update() and the particles read; the passes' tracks are
    // looked up in trackUses() as the pass table is built.
    Tarnvel::SyncTrack camx;
    Tarnvel::SyncTrack camy;
    Tarnvel::SyncTrack camz;
    Tarnvel::SyncTrack fov;
    Tarnvel::SyncTrack xrot;
    Tarnvel::SyncTrack yrot;
    Tarnvel::SyncTrack zrot;
    Tarnvel::SyncTrack noisex;
    Tarnvel::SyncTrack noisey;
    Tarnvel::SyncTrack noisez;
    Tarnvel::SyncTrack bgParticleScale;
    Tarnvel::SyncTrack showUkko;
    Tarnvel::SyncTrack feye;

    Tarnvel::Fbo& particleFbo;
    Tarnvel::Fbo& blurFbo;
    Tarnvel::Fbo& dirBlurFbo;
    Tarnvel::Fbo* stateFbo[2];
    Tarnvel::Fbo& blendFbo;

    Tarnvel::ScreenPass blenderPass;
    Tarnvel::ScreenPass dynamicsPass;
    Tarnvel::ScreenPass blehPass;
    Tarnvel::ScreenPass dirBlurPass;
    Tarnvel::ScreenPass postProcPass;

    std::optional<CameraPose> cameraOverride;
    // bgParticleScale as read at the start of the frame.
    double backgroundScale = 0.0;
    std::vector<Pass> passTable;
    std::function<void(std::size_t, bool)> passObserver;
    std::vector<LoadFault> faults;
};

} // namespace Demo
