#pragma once

// KESTRO_ADDRESS_SANITIZER is defined when the build runs under the address
// sanitizer (gcc says so with __SANITIZE_ADDRESS__, clang with
// __has_feature), so that code can reach the sanitizer's own interface.

#if defined(__SANITIZE_ADDRESS__)
#define KESTRO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRO_ADDRESS_SANITIZER 1
#endif
#endif
