// The data files that the pump link and its frames read, written for tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

class CSystemData;

// A data set with the defaults, a current registration version and the port
// index `comPort` (2 is "COM3").
std::unique_ptr<CSystemData> NewLinkDataSet(int comPort = 2);

// Saves the User Registration File, the working protocol file and the
// Fundamental Parameters File from `record`.
void SaveLinkDataSet(const CSystemData& record);

// Writes the port index into the User Registration File and the read
// address into the working record of protocol.nvf.
void StoreLinkSettings(int comPort, uint32_t readAddress);
