#pragma once

// The registry of native functions movies call, under its older header name.

#include "engine/ui/tFuiNativeFunctions.hpp"
