#pragma once
// Included once per test program that builds controls: the framework instance (application
// and screen objects) lives for the whole program, as it does for a loaded library.
#include <gtest/gtest.h>

#include "framework/Screen.h"

class FrameworkEnvironment : public ::testing::Environment {
public:
    void SetUp() override { CreateFrameworkInstance(); }
    void TearDown() override { DestroyFrameworkInstance(); }
};

inline const auto* const frameworkEnvironment = ::testing::AddGlobalTestEnvironment(new FrameworkEnvironment);
