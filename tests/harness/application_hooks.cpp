// tests/harness/application_hooks.cpp — the application's libraries reach the ones above them
// through hooks that the station's main hands over at start-up; a test program of those
// libraries hands them over the same way, before any of its tests runs.
#include "main.h"

namespace {

const bool kApplicationHooksHandedOver = (SetApplicationHooks(), true);

}  // namespace
