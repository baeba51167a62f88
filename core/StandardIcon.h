#pragma once

#include <cstdint>

// The Windows ids of the standard icons.
constexpr uint32_t IDI_APPLICATION = 32512;
constexpr uint32_t IDI_ERROR = 32513;
constexpr uint32_t IDI_QUESTION = 32514;
constexpr uint32_t IDI_WARNING = 32515;
constexpr uint32_t IDI_INFORMATION = 32516;

// The id of standard icon number 0 application, 1 information, 2 warning, 3 error,
// 4 question; 0 for any other number.
uint32_t StandardIconId(uint32_t number);
