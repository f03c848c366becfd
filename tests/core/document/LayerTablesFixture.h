#pragma once

#include "core/document/LayerTables.h"

#include <gtest/gtest.h>

// Fresh layer tables, made current for the duration of a test.
class LayerTablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tables.Build();
        tables.currentLayerIndex = 0;
        LayerTables::SetCurrent(&tables);
    }
    void TearDown() override { LayerTables::SetCurrent(nullptr); }

    LayerTables tables;
};
