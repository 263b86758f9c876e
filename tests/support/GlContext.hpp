// Test support: a real GL context for tests that need one. The first call
// brings up the show's session without the tune (a windowed Tarnvel::Window
// under the virtual X display the suite runs on, GLEW, the one vertex array
// bound, the sync device), exactly as the show starts. Later calls reuse it;
// it lives until the test exits and closes the window on the way out.
#pragma once

namespace TestSupport {

constexpr int kGlWidth = 320;
constexpr int kGlHeight = 180;

void ensureGlContext(int width = kGlWidth, int height = kGlHeight);

} // namespace TestSupport
