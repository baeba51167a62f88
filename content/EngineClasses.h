#pragma once

#include <cstdint>
#include <span>
#include <string>

class CNeoPersist;
class RecordShape;

// One stored class of the engine: its class id, the name it is registered
// under, its factory and its record.
struct EngineClass {
    int32_t fClassId;
    const char* fName;
    CNeoPersist* (*fFactory)();
    const RecordShape& (*fRecord)();
};

// The row of a class C that names its kClassId and Record().
template <class C>
constexpr EngineClass DescribeEngineClass(const char* name) {
    return EngineClass{C::kClassId, name, []() -> CNeoPersist* { return new C(); }, &C::Record};
}

// Every engine class, by class id.
std::span<const EngineClass> EngineClassTable();
// The name of the engine class with the id ("KVView"), or null.
const char* EngineClassName(int32_t classId);

// Registers the object database's own classes, then the kit lists (so the
// ID list class the database registers for itself is replaced), then every
// engine class with its record. Answers false when a class is missing from
// the registry afterwards, naming the missing ones in *failure: nothing can
// read a file whose classes aren't all there, so start-up stops on it.
[[nodiscard]] bool RegisterPersistentClasses(std::string* failure = nullptr);

// The ID list class 11 (with the database's ID-list factory and key maker)
// and PersistentList (30).
void RegisterKitListClasses();

// Registers the given classes under parent class 1; false, naming each class
// that did not take its place, when any failed.
[[nodiscard]] bool RegisterEngineClasses(std::span<const EngineClass> classes, std::string* failure);
