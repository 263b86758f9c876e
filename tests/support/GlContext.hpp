// Test support: a real GL context for tests that need one. The first call
// opens a windowed Tarnvel::Window (under the virtual X display the suite runs
// on), initialises GLEW and binds the one vertex array, exactly as the show
// does at start-up. Later calls reuse it; it lives until the test exits.
#pragma once

namespace TestSupport {

constexpr int kGlWidth = 320;
constexpr int kGlHeight = 180;

void ensureGlContext(int width = kGlWidth, int height = kGlHeight);

} // namespace TestSupport
