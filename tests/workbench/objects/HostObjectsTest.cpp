/*
 * Checks that the host object classes can be created by ProgId and asked for their interfaces.
 * RegisterHostObjectClasses has to run before New finds a class, so the fixture does it for each
 * test. New creates an object and raises an error if it lacks the wanted interface, while Query
 * asks an existing object and gives null.
 */
#include <gtest/gtest.h>

#include "host/CorrectionData.h"
#include "host/DataBuffer.h"
#include "host/FieldList.h"
#include "host/HostMethod.h"
#include "host/InstInfo.h"
#include "host/PageList.h"
#include "host/ProgIds.h"
#include "host/PropertyList.h"
#include "workbench/objects/HostObjects.h"

using namespace zuno;

class HostObjectsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Cleared before registering as well as afterwards, so that classes left by another test
        // cannot answer here.
        ComponentRuntime::ResetInProcessClasses();
        workbench::RegisterHostObjectClasses();
    }
    void TearDown() override { ComponentRuntime::ResetInProcessClasses(); }
};

TEST_F(HostObjectsTest, EveryProgIdCreatesANewObjectOfItsInterface) {
    EXPECT_TRUE(New<HostMethod>(ProgIds::kHostMethod));
    EXPECT_TRUE(New<FieldDesc>(ProgIds::kFieldDesc));
    EXPECT_TRUE(New<FieldList>(ProgIds::kFieldList));
    EXPECT_TRUE(New<DataVector>(ProgIds::kDataVector));
    EXPECT_TRUE(New<CurveSet>(ProgIds::kCurveSet));
    EXPECT_TRUE(New<PageList>(ProgIds::kPageList));
    EXPECT_TRUE(New<CorrectionData>(ProgIds::kCorrectionData));
    EXPECT_TRUE(New<ResultDefList>(ProgIds::kResultDefList));
    EXPECT_TRUE(New<InstInfo>(ProgIds::kInstInfo));
    EXPECT_TRUE(New<DataBuffer>(ProgIds::kDataBuffer));

    auto a = New<PropertyList>(ProgIds::kPropertyList);
    auto b = New<PropertyList>(ProgIds::kPropertyList);
    // The field goes into a alone; if both calls gave one shared object, b would count it too.
    a->AddField(New<FieldDesc>(ProgIds::kFieldDesc), 1.0);
    EXPECT_EQ(b->Count(), 0);
}

TEST_F(HostObjectsTest, QueryFindsOnlyTheInterfacesAnObjectHas) {
    auto list = New<PropertyList>(ProgIds::kPropertyList);
    auto unknown = Query<Unknown>(list);
    ASSERT_TRUE(unknown);
    // The way to Unknown and back must lead to the same object, not to a copy.
    EXPECT_EQ(Query<PropertyList>(unknown), list);
    EXPECT_FALSE(Query<HostMethod>(unknown));
    EXPECT_FALSE(Query<FieldList>(list));

    auto method = New<HostMethod>(ProgIds::kHostMethod);
    EXPECT_FALSE(Query<PropertyList>(method));
    // Asking the runtime for the wrong interface is a type mismatch, not a crash.
    try {
        // The class is registered and the object can be made, but it has no FieldList interface.
        New<FieldList>(ProgIds::kPropertyList);
        ADD_FAILURE() << "expected type mismatch";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrorNumbers::kTypeMismatch);
    }
}
