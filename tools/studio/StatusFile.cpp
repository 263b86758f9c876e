/*
 * Writes the studio's per-frame status as "name value" lines: the StudioStatus fields, each linked
 * pass's float, vec2 and int uniforms read back from GL, the shown picture's centre pixel, and the
 * timeline, grid and authoring lines. Lines gathers the text; write then puts it in a temp file
 * and renames it over the path. Both the uniform queries and the pixel read need the GL context
 * current.
 */
#include "StatusFile.hpp"

#include "gfx/Fbo.hpp"
#include "gfx/ShaderProgram.hpp"

#include <GL/glew.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace Studio {

namespace {

// Wall-clock seconds from the system clock rather than a steady one, so another process can
// compare the value with its own clock.
double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class Lines {
public:
    template <typename... Values>
    void add(const char* format, Values... values)
    {
        char line[512];
        // snprintf cuts a line at 511 characters, dropping its newline as well, so a very long
        // error message runs into the next line.
        std::snprintf(line, sizeof line, format, values...);
        text += line;
    }

    std::string text;
};

// Reports the values each program holds now, skipping any pass that has no program or whose
// program did not link.
void addUniforms(Lines& out, const std::vector<Demo::LogoScene::Pass>& passes)
{
    for (const auto& pass : passes) {
        if (!pass.program || !pass.program->linked()) {
            continue;
        }
        const GLuint program = pass.program->id();
        GLint count = 0;
        glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
        for (GLint index = 0; index < count; ++index) {
            char name[128];
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(program, static_cast<GLuint>(index), sizeof name, nullptr, &size, &type, name);
            const GLint location = glGetUniformLocation(program, name);
            // Only float, vec2 and int uniforms are reported; samplers, matrices and the rest are
            // skipped. For a float only values[0] is filled and printed.
            if (type == GL_FLOAT || type == GL_FLOAT_VEC2) {
                float values[2] = {};
                glGetUniformfv(program, location, values);
                // %.9g keeps enough digits for a float to read back as the same value.
                out.add(type == GL_FLOAT ? "uniform %s %s %.9g\n" : "uniform %s %s %.9g %.9g\n", pass.name, name,
                    values[0], values[1]);
            } else if (type == GL_INT) {
                GLint value = 0;
                glGetUniformiv(program, location, &value);
                out.add("uniform %s %s %d\n", pass.name, name, value);
            }
        }
    }
}

} // namespace

StatusFile::StatusFile(std::string file)
    : path(std::move(file))
{
}

void StatusFile::write(const StudioStatus& status, const std::vector<Demo::LogoScene::Pass>& passes,
    const Tarnvel::Fbo* picture) const
{
    // With no path this is a no-op, so it may be called every frame regardless.
    if (!enabled()) {
        return;
    }
    Lines out;
    out.add("time %.6f\n", wallSeconds());
    out.add("frame %ld\n", status.frame);
    out.add("idle %d\n", status.idle ? 1 : 0);
    out.add("row %.4f\n", status.row);
    out.add("seconds %.6f\n", status.seconds);
    out.add("paused %d\n", status.paused ? 1 : 0);
    out.add("prerolling %d\n", status.prerolling ? 1 : 0);
    out.add("settled %d\n", status.settled ? 1 : 0);
    out.add("sketch %d\n", status.sketch ? 1 : 0);
    if (status.showEnd) {
        out.add("show_end %.3f\n", *status.showEnd);
    } else {
        out.add("show_end none\n");
    }
    out.add("last_seek_ms %.1f\n", status.lastSeekMs);
    out.add("preroll_frames %zu\n", status.prerollFrames);
    out.add("render_size %dx%d\n", status.renderWidth, status.renderHeight);
    out.add("ui %d\n", status.ui ? 1 : 0);
    out.add("unsaved %zu\n", status.unsaved);
    out.add("recovery_offer %d\n", status.recoveryOffer ? 1 : 0);
    // A null map counts as no errors; the count line is written either way.
    const std::size_t errors = status.shaderErrors ? status.shaderErrors->size() : 0;
    out.add("shader_errors %zu\n", errors);
    if (status.shaderErrors) {
        for (const auto& [program, log] : *status.shaderErrors) {
            // Only the log's first line goes in; with no newline, find gives npos and the whole
            // log is kept.
            const std::string first = log.substr(0, log.find('\n'));
            out.add("shader_error %s %s\n", program.c_str(), first.c_str());
        }
    }
    out.add("file_errors %zu\n", status.fileErrors ? status.fileErrors->size() : std::size_t {0});
    if (status.fileErrors) {
        for (const auto& [file, message] : *status.fileErrors) {
            out.add("file_error %s %s\n", file.c_str(), message.c_str());
        }
    }
    out.add("scene_builds %ld\n", status.sceneBuilds);
    if (status.inspectorOverflow) {
        out.add("inspector_overflow %.1f\n", *status.inspectorOverflow);
    }
    if (status.render) {
        out.add("render %s\n", status.render->c_str());
    }
    addUniforms(out, passes);
    if (picture) {
        unsigned char centre[4] = {};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, picture->id());
        // The coordinates come from the status's render size, not from picture itself: 1280x720
        // reads the pixel at (640, 360).
        glReadPixels(status.renderWidth / 2, status.renderHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
        // This leaves the default framebuffer bound for reading, not whatever was bound before.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        out.add("picture_centre %d %d %d\n", centre[0], centre[1], centre[2]);
    }
    if (status.cursorX) {
        out.add("cursor_x %.1f\n", *status.cursorX);
    }
    for (const auto& key : status.selectedKeys) {
        out.add("selected_key %s %d %.1f %.1f\n", key.track.c_str(), key.row, key.x, key.y);
    }
    if (status.ruler) {
        const auto& r = *status.ruler;
        out.add("ruler %.1f %.1f %.1f %.1f\n", r.left, r.top, r.right, r.bottom);
        out.add("axis %.4f %.6f %.1f\n", status.firstRow, status.pixelsPerRow, status.axisLeft);
    }
    for (const auto& lane : status.lanes) {
        out.add("lane %s %.1f %.1f %.1f %.1f\n", lane.track.c_str(), lane.left, lane.top, lane.right, lane.bottom);
    }
    for (const std::string& line : status.authoring) {
        out.text += line + "\n";
    }
    if (status.grid) {
        // Empty typed text is written as "-" so the line always has four fields for a reader that
        // splits on spaces.
        out.add("grid %d %s %d %s\n", status.grid->row, status.grid->track.c_str(), status.grid->focused ? 1 : 0,
            status.grid->typed.empty() ? "-" : status.grid->typed.c_str());
        out.add("grid_rows %d\n", status.grid->rows);
        out.add("grid_view %d %d\n", status.grid->firstRow, status.grid->visibleRows);
        out.add("grid_columns %d %d\n", status.grid->visibleColumns, status.grid->columns);
        out.add("grid_panel %.1f %.1f %.1f %.1f\n", status.grid->panel[0], status.grid->panel[1], status.grid->panel[2],
            status.grid->panel[3]);
    }
    // Last frame and longest: building the panels, GL drawing them.
    out.add("ui_ms %.2f %.2f %.2f %.2f\n", status.uiMs, status.uiMsMax, status.uiDrawMs, status.uiDrawMsMax);
    // A reader opening path sees either the previous complete file or this one, never a partly
    // written one.
    const std::string temp = path + ".tmp";
    {
        std::ofstream file(temp, std::ios::trunc);
        file << out.text;
    }
    std::error_code error;
    // The error_code overload keeps a failed rename from throwing; the previous file then stays in
    // place.
    std::filesystem::rename(temp, path, error);
}

} // namespace Studio
