#pragma once

// The application's table of live runtime objects, one list per kind. The
// application makes it with its other managers; it holds no object until the
// runtime posts them.
class RuntimeObjectTable {
public:
    RuntimeObjectTable() = default;
    RuntimeObjectTable(const RuntimeObjectTable&) = delete;
    RuntimeObjectTable& operator=(const RuntimeObjectTable&) = delete;
};
