#pragma once

// A debugging walk over what a value reaches, for finding which script values keep native
// objects alive.

#include "squirrel/squirrel.h"

#include <cstdint>
#include <unordered_set>

namespace Sq
{

// Whether the value reaches one of the targets: a user pointer, or the native pointer of a class
// instance, equal to a target address. The walk follows every counted reference (tables key by key
// and value by value, arrays, closures with their outer values and default parameters, native
// closures, generators, threads, classes, instances) and reads weak references through. Containers
// already in `visited` are not entered again; the walk adds the ones it enters, so one set shared
// by several walks enters each container once. The walk stops at the first target reached.
bool reachesUserPointer(const SQObject& root, const std::unordered_set<std::uintptr_t>& targets,
                        std::unordered_set<std::uintptr_t>& visited);

} // namespace Sq
