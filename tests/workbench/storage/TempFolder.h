/*
 * Gives storage tests a googletest fixture with a private directory and compares field
 * descriptors. SetUp builds dir_ and the file helpers work from it, so File is only meaningful
 * once SetUp has run. ExpectError and ExpectSameDesc report mismatches through googletest, with
 * the error's text or the caller's label to tell where they arose.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/FieldDesc.h"
#include "platform/Error.h"

// A fresh folder per test, removed afterwards, with the few file helpers the storage tests use.
class TempFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test processes running at the same time apart, and the suite and
        // test names separate the tests within one process.
        dir_ = std::filesystem::temp_directory_path() /
               ("zuno-storage-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" +
                info->name());
        // Leftovers under the same name, as from a run killed before TearDown, would otherwise
        // leak into this test.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string File(const std::string& name) const { return (dir_ / name).string(); }

    static void WriteText(const std::string& path, const std::string& text) {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the caller reopens it.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Runs body and checks that it raises `number` with a text containing `fragment`.
    template <class Body>
    static void ExpectError(int32_t number, const std::string& fragment, Body&& body) {
        try {
            body();
            ADD_FAILURE() << "nothing raised, expected error " << number << " with " << fragment;
        } catch (const zuno::RuntimeError& e) {
            EXPECT_EQ(e.Number(), number) << e.Text();
            EXPECT_NE(e.Text().find(fragment), std::string::npos) << e.Text();
        }
    }

  private:
    std::filesystem::path dir_;
};

// Every property of two descriptors is the same (both may be absent).
inline void ExpectSameDesc(const zuno::FieldDescPtr& a, const zuno::FieldDescPtr& b,
                           const std::string& where) {
    // After this check one null test covers both pointers. A failed ASSERT leaves only this
    // function, so the calling test continues.
    ASSERT_EQ(a == nullptr, b == nullptr) << where;
    if (!a) return;
    EXPECT_EQ(a->ID(), b->ID()) << where;
    EXPECT_EQ(a->Name(), b->Name()) << where;
    EXPECT_EQ(a->Unit(), b->Unit()) << where;
    EXPECT_EQ(a->Format(), b->Format()) << where;
    EXPECT_EQ(a->RangeText(), b->RangeText()) << where;
    EXPECT_EQ(a->Type(), b->Type()) << where;
    EXPECT_EQ(a->Flag(), b->Flag()) << where;
}
