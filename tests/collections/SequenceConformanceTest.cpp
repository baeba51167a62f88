// The shared Sequence contract (SequenceConformance.h) over the linked containers: the
// List instances, the id, handle and record lists, and the ordered lists.

#include "tests/collections/SequenceConformance.h"

namespace sequence_conformance {
namespace {

using LinkedContainers =
    testing::Types<WordTraits<List<uint32_t>>, WordTraits<List<StoredWord>>, WordTraits<IdList>,
                   SortedWordTraits<SortedIdList>, SortedWordTraits<SortedWordList>,
                   HandleTraits<HandleList<Item>>, SortedHandleTraits<SortedHandleList<Item>>,
                   RecordTraits<IdFlagRecordList>, RecordTraits<IdTimeRecordList>,
                   RecordTraits<IdValueRecordList>>;

class LinkedNames {
public:
    template <typename Tr>
    static std::string GetName(int)
    {
        using C = typename Tr::Container;
        if constexpr (std::is_same_v<C, List<uint32_t>>) {
            return "ListOfUnsigned";
        } else if constexpr (std::is_same_v<C, List<StoredWord>>) {
            return "ListOfWords";
        } else if constexpr (std::is_same_v<C, IdList>) {
            return "IdList";
        } else if constexpr (std::is_same_v<C, SortedIdList>) {
            return "SortedIdList";
        } else if constexpr (std::is_same_v<C, SortedWordList>) {
            return "SortedWordList";
        } else if constexpr (std::is_same_v<C, HandleList<Item>>) {
            return "HandleList";
        } else if constexpr (std::is_same_v<C, SortedHandleList<Item>>) {
            return "SortedHandleList";
        } else if constexpr (std::is_same_v<C, IdFlagRecordList>) {
            return "IdFlagRecordList";
        } else if constexpr (std::is_same_v<C, IdTimeRecordList>) {
            return "IdTimeRecordList";
        } else {
            return "IdValueRecordList";
        }
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Linked, SequenceConformanceTest, LinkedContainers, LinkedNames);

}  // namespace
}  // namespace sequence_conformance
