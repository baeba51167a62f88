#pragma once

// Clip, dirty and hotspot areas. Being filled in: for now only the empty
// holder that surfaces pass as "no clip".
class RegionHolder {
public:
    RegionHolder() = default;
    virtual ~RegionHolder() = default;
};
