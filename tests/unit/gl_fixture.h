// A test fixture that starts every test on a fresh recording GL.
#pragma once

#include <gtest/gtest.h>

#include "tests/recording_gl/recording_gl.h"

class RecordingGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        rgl::setMode(rgl::Mode::Record);
        rgl::reset();
    }
    void TearDown() override {
        EXPECT_EQ(rgl::state().errors, 0) << rgl::state().firstError;
    }
};

// The names of the calls recorded so far, in order, skipping the ones listed.
inline std::vector<std::string> callNames() {
    std::vector<std::string> names;
    for (const rgl::Call& c : rgl::calls()) names.emplace_back(c.name);
    return names;
}
