#include <gtest/gtest.h>

#include <new>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace zuno {
namespace {

TEST(ErrorNumbersTest, EveryRowHasItsOwnNumberAndNameAndAText) {
    std::set<int32_t> numbers;
    std::set<std::string_view> names;
    for (const ErrorNumber& row : kErrorTable) {
        SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.number));
        // 0 is what a trap returns when nothing failed.
        EXPECT_NE(row.number, 0);
        EXPECT_TRUE(numbers.insert(row.number).second) << "number twice";
        EXPECT_TRUE(names.insert(row.name).second) << "name twice";
        EXPECT_FALSE(row.name.empty());
        EXPECT_FALSE(row.text.empty());
        EXPECT_EQ(ErrorText(row.number), row.text);
    }
}

// Hosts, peers and stored files know these numbers and texts; they must read back as ever.
TEST(ErrorNumbersTest, NumbersAndTextsStayAsPeersKnowThem) {
    const struct {
        int32_t named;
        int32_t number;
        const char* text;
    } cases[] = {
        {ErrorNumbers::kInvalidProcedureCall, 5, "Invalid procedure call or argument"},
        {ErrorNumbers::kOverflow, 6, "Overflow"},
        {ErrorNumbers::kOutOfMemory, 7, "Out of memory"},
        {ErrorNumbers::kBadFileNameOrNumber, 52, "Bad file name or number"},
        {ErrorNumbers::kPermissionDenied, 70, "Permission denied"},
        {ErrorNumbers::kPathFileAccessError, 75, "Path/File access error"},
        {ErrorNumbers::kBadFileFormat, 321, "Invalid file format"},
        {ErrorNumbers::kNoSuchMember, 438, "Object doesn't support this property or method"},
        {ErrorNumbers::kServerUnavailable, 462,
         "The remote server machine does not exist or is unavailable"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.named, c.number) << c.text;
        EXPECT_EQ(ErrorText(c.number), c.text);
        EXPECT_EQ(RuntimeError(c.number, "").Text(), c.text);
    }
    EXPECT_EQ(ResultCodes::kRegistrationFailed, static_cast<int32_t>(0x80040201u));
    EXPECT_EQ(ResultCodes::kClassNotAvailable, static_cast<int32_t>(0x80040111u));
    EXPECT_EQ(ErrorText(4242), "Error 4242");
    EXPECT_EQ(RuntimeError(6, "too big for a long").Text(), "too big for a long");
}

TEST(ErrorNumbersTest, TrapTurnsEveryFailureIntoANumber) {
    EXPECT_EQ(TrapErrors([] {}), 0);
    EXPECT_EQ(TrapErrors([] { Raise(ErrorNumbers::kObjectNotSet); }), 91);
    // A raised 0 would read as success.
    EXPECT_EQ(TrapErrors([] { Raise(0, "no number"); }), ErrorNumbers::kInvalidProcedureCall);
    EXPECT_EQ(TrapErrors([] { throw std::bad_alloc(); }), ErrorNumbers::kOutOfMemory);
    EXPECT_EQ(TrapErrors([] { throw std::out_of_range("a fault of ours"); }),
              ErrorNumbers::kInvalidProcedureCall);
}

TEST(ErrorNumbersTest, WhatAnErrorIsAboutFollowsItsText) {
    try {
        RaiseAbout(ErrorNumbers::kSubscriptOutOfRange, "row 7 of 3");
        FAIL() << "nothing raised";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), 9);
        EXPECT_EQ(e.Text(), "Subscript out of range: row 7 of 3");
    }
}

}  // namespace
}  // namespace zuno
