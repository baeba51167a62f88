// The shared Sequence contract (SequenceConformance.h) over the array levels and the
// array instances.

#include "tests/collections/SequenceConformance.h"

namespace sequence_conformance {
namespace {

using ArrayContainers =
    testing::Types<FixedArrayTraits, InlineArrayTraits, BoundedArrayTraits, GrowableArrayTraits,
                   StepArrayTraits, WordArrayTraits, ArrayListTraits, ObjectListArrayTraits>;

// googletest calls GetName for each type in the list and builds the suite name from the answer, so
// distinct texts keep the results of the types apart. The branches compare the traits type itself,
// which separates traits that wrap the same container.
class ArrayNames {
public:
    template <typename Tr>
    static std::string GetName(int)
    {
        if constexpr (std::is_same_v<Tr, FixedArrayTraits>) {
            return "FixedArray";
        } else if constexpr (std::is_same_v<Tr, InlineArrayTraits>) {
            return "InlineArray";
        } else if constexpr (std::is_same_v<Tr, BoundedArrayTraits>) {
            return "ArrayThatCannotGrow";
        } else if constexpr (std::is_same_v<Tr, GrowableArrayTraits>) {
            return "ArrayAutoGrowth";
        } else if constexpr (std::is_same_v<Tr, StepArrayTraits>) {
            return "ArrayStepGrowth";
        } else if constexpr (std::is_same_v<Tr, WordArrayTraits>) {
            return "WordArray";
        } else if constexpr (std::is_same_v<Tr, ArrayListTraits>) {
            return "ArrayList";
        } else {
            // Whatever matches no branch above lands here, so a type added to ArrayContainers
            // needs a branch of its own.
            return "ObjectListArray";
        }
    }
};

// FixedArrayTraits, for example, runs as Arrays/SequenceConformanceTest/FixedArray.
INSTANTIATE_TYPED_TEST_SUITE_P(Arrays, SequenceConformanceTest, ArrayContainers, ArrayNames);

}  // namespace
}  // namespace sequence_conformance
