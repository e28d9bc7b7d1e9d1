// src/VORN/src/vorn_pincode.h — the arming PIN dialog: a keypad for the six digits of the
// security panel's PIN; OK records the request in the security dictionary and sends the
// encrypted arm or disarm command through the arming tile's command callback.
#pragma once
#include "zel_arm_basic.h"
#include "zel_provided.h"  // IWYU pragma: export

constexpr int IDC_NPIN_DELETE = 11251;
constexpr int IDC_NPIN_CANCEL = 11265;
constexpr int IDC_NPIN_OK = 11266;
constexpr int IDC_NPIN_EDIT = 11267;
