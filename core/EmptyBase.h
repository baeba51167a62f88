#pragma once

// The empty root of the engine's value classes: no fields, and a constructor and
// destructor that do nothing.
class EmptyBase {};
