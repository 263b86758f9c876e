#include "core/TFileException.hpp"
#include "core/Texception.hpp"
#include "ShowSession.hpp"
#include "core/Window.hpp"
#include "support/CapturedOutput.hpp"

#include <gtest/gtest.h>

#include <string>

using Tarnvel::Texception;
using Tarnvel::TFileException;

TEST(Texception, WhatReturnsTheMessage)
{
    EXPECT_STREQ(Texception("Texture not binded").what(), "Texture not binded");
}

TEST(TFileException, IsCaughtAsTexceptionAndStdException)
{
    const std::string message = std::string("Failed to open file \"") + "./data/img/foo.png" + "\"";
    try {
        throw TFileException(message);
    } catch (const Texception& e) {
        EXPECT_EQ(e.what(), message);
    }
    try {
        throw TFileException(message);
    } catch (const std::exception& e) {
        EXPECT_EQ(e.what(), message);
    }
}

// A window of size 0 cannot be created: the failure is a plain character
// string, which a std::exception handler does not catch and the run-time
// cannot print, so the same text goes to the log at ERROR first. The show's
// session passes it on as it is.
TEST(Window, FailedCreationLogsAndThrowsAPlainStringNotAStdException)
{
    bool caughtAsStd = false;
    const char* caught = nullptr;
    TestSupport::CapturedOutput output;
    try {
        try {
            Demo::ShowOptions options;
            options.window = {0, 0, "Tarnvel", false, true, true};
            options.tune.reset();
            Demo::ShowSession session(options);
        } catch (const std::exception&) {
            caughtAsStd = true;
        }
    } catch (const char* text) {
        caught = text;
    }
    EXPECT_FALSE(caughtAsStd);
    ASSERT_NE(caught, nullptr);
    EXPECT_STREQ(caught, "Failed to open a GLFW window");
    EXPECT_EQ(output.text(), "ERROR - Failed to open a GLFW window\n");
}
