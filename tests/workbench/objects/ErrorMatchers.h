#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/Error.h"

// Runs body and checks that it raises the run-time error `number` with a text containing
// `fragment`.
template <class Body>
void ExpectRaises(int32_t number, Body&& body, const std::string& fragment = {}) {
    try {
        body();
        ADD_FAILURE() << "nothing raised, expected error " << number;
    } catch (const zuno::RuntimeError& e) {
        EXPECT_EQ(e.Number(), number) << e.Text();
        EXPECT_NE(e.Text().find(fragment), std::string::npos) << e.Text();
    }
}
