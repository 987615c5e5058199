// The precompiled header of the test programs: what nearly every test includes and is costly to
// parse. A test still includes what it uses itself.
#ifndef TVO_TESTS_SUPPORT_TESTPCH_H
#define TVO_TESTS_SUPPORT_TESTPCH_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/model.h"
#include "support/testsupport.h"
#include "tools/tools.h"

#endif  // TVO_TESTS_SUPPORT_TESTPCH_H
