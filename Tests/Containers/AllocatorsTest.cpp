#include "Containers/Allocators.h"

#include <gtest/gtest.h>

TEST(Allocator, Dummy) {}
