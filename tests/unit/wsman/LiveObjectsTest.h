// Fixture that fails a test which leaves native CIM objects alive.
#pragma once

#include "wsman/cmpi/CMPIObject.h"

#include <gtest/gtest.h>

class LiveObjectsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        pelk::CMPIObject::failAllocationsForTesting(0);
        EXPECT_EQ(pelk::CMPIObject::liveCountForTesting(), baseline_) << "native objects leaked or released twice";
    }

    long live() const { return pelk::CMPIObject::liveCountForTesting() - baseline_; }

private:
    long baseline_ = pelk::CMPIObject::liveCountForTesting();
};
