// The shared Sequence contract, run over every concrete container. Where levels differ
// by design (arrays refuse insertion at a missing cursor, ordered lists place every
// insertion by order, only arrays have a capacity), each container's traits say how,
// and the checks expect that.
//
// Each typed test hands its container, wrapped in a Probe that speaks in small integer
// keys, to one plain check function: the assertions are compiled once, not once per
// container.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "collections/Array.h"
#include "collections/FixedArray.h"
#include "collections/HandleList.h"
#include "collections/IdList.h"
#include "collections/InlineArray.h"
#include "collections/List.h"
#include "collections/TemplateInstances.h"
#include "collections/WordArray.h"

namespace KESTRO_UNITY_ID {

// Every element is made from a key (1 to 40); elements with equal keys are equal for
// their container, which orders them by key (or, with reverseOrder, against it).
using Key = uint32_t;
using Keys = std::vector<Key>;
// What a probe answers for a null element.
constexpr Key kNull = 0xFFFFFFFFu;

// The checks branch on this wherever the contract allows different answers. kGrowable and kBounded
// share the indexed rules, such as refusing an insertion at a missing cursor, and part only where
// the capacity is reached.
enum class Level {
    kLinked,    // a List: positions are nodes, no capacity
    kGrowable,  // an Array that grows
    kBounded,   // an array that cannot grow
};

// The defaults describe a plain List, so each traits class changes only the fields in which its
// container differs. The checks read these fields and never ask for the container's type, so a new
// container joins the suite by describing itself here.
struct Behaviour {
    Level level = Level::kLinked;
    bool ordered = false;       // an ordered list: every insertion goes by order
    bool reverseOrder = false;  // ElementGreater answers "below"
    bool setsCapacity = false;  // SetCapacity reallocates (the Array level)
    uint32_t capacity = 0;      // of a bounded array
    bool Indexed() const { return level != Level::kLinked; }
};

// One container seen through keys: the Sequence operations with keys for elements and
// kNull for a null element.
class Probe {
public:
    // NewLike hands out probes as unique_ptr<Probe>, so they are destroyed through this base and
    // the destructor has to be virtual for the container inside to be released.
    virtual ~Probe() = default;
    virtual Behaviour Traits() const = 0;
    // An empty container of the same kind.
    virtual std::unique_ptr<Probe> NewLike() const = 0;

    virtual bool IsEmpty() = 0;
    virtual bool IsFull() = 0;
    virtual uint32_t Count() = 0;
    virtual bool CanGrow() = 0;
    virtual bool SetCapacity(uint32_t n) = 0;
    virtual uint32_t Size() = 0;
    virtual bool Add(Key k) = 0;
    virtual bool RemoveAll() = 0;

    // Unlike At, this moves the cursor to the place it reads, and on an array it can raise the
    // count, so a check that calls it has to allow for both effects.
    virtual Key Index(int32_t i) = 0;  // operator[]
    virtual Key At(int32_t i) = 0;
    virtual Key PostIncrement() = 0;
    virtual Position PreIncrement() = 0;
    virtual Key PostDecrement() = 0;
    virtual Position PreDecrement() = 0;
    // True when the operation answered the container itself.
    virtual bool Assign(Probe& other) = 0;
    virtual bool AppendAll(Probe& other) = 0;

    virtual bool HasCurrent() = 0;
    virtual void ToFirst() = 0;
    virtual void ToLast() = 0;
    virtual Position ToNext() = 0;
    virtual Position ToPrevious() = 0;
    virtual Position ToIndex(int32_t i) = 0;
    virtual Key FirstRef() = 0;
    virtual Key FirstValue() = 0;
    virtual Key LastRef() = 0;
    virtual Key LastValue() = 0;
    virtual Key NextRef() = 0;
    virtual Key NextValue() = 0;
    virtual Key PreviousRef() = 0;
    virtual Key PreviousValue() = 0;
    virtual Key CurrentRef() = 0;
    virtual Key CurrentValue() = 0;
    virtual Key SeekRef(int32_t i) = 0;
    virtual Key SeekValue(int32_t i) = 0;
    virtual int32_t CurrentIndex() = 0;

    virtual bool AddHead(Key k) = 0;
    virtual bool AddTail(Key k) = 0;
    virtual bool InsertAfterCurrent(Key k) = 0;
    virtual bool InsertBeforeCurrent(Key k) = 0;
    virtual bool InsertAt(int32_t i, Key k) = 0;
    virtual bool RemoveFirst() = 0;
    virtual bool RemoveLast() = 0;
    virtual bool RemoveCurrent() = 0;
    virtual bool RemoveCurrentMoveNext() = 0;
    virtual bool RemoveCurrentMovePrevious() = 0;
    virtual bool RemoveAtIndex(int32_t i) = 0;

    virtual Position EndPosition() = 0;
    virtual Position FirstPosition() = 0;
    virtual Position LastPosition() = 0;
    virtual Position CurrentPosition() = 0;
    // Stepping from EndPosition answers EndPosition again, in both directions. PositionAt leans on
    // this when its index runs past the last element.
    virtual Position NextPosition(Position p) = 0;
    virtual Position PreviousPosition(Position p) = 0;
    virtual Key RefAtPosition(Position p) = 0;
    virtual Key ValueAtPosition(Position p) = 0;
    virtual Key RefAtIndex(int32_t i) = 0;
    virtual Key ValueAtIndex(int32_t i) = 0;
    virtual void Swap(Position p, Position q) = 0;
    virtual Position SetCurrentPosition(Position p) = 0;
    virtual Position RemoveAtPosition(Position p) = 0;

    virtual bool Equals(Probe& other) = 0;
    virtual bool Contains(Key k) = 0;
    virtual Position Find(Key k) = 0;
    virtual int32_t IndexOf(Key k) = 0;
    virtual bool Remove(Key k) = 0;
    virtual bool RemoveEvery(Key k) = 0;
    virtual void Sort(bool descending) = 0;
    virtual bool IsSorted(bool descending) = 0;

    // The addresses behind the element accessors, to see that reads and writes reach
    // the same element.
    virtual const void* IndexAddress(int32_t i) = 0;
    virtual const void* RefAddressAtIndex(int32_t i) = 0;
    virtual const void* ValueAddressAtIndex(int32_t i) = 0;
    virtual const void* RefAddressAtPosition(Position p) = 0;
    virtual const void* ValueAddressAtPosition(Position p) = 0;
    // The key of a default-built element (what an array counts in).
    virtual Key DefaultKey() = 0;

    // Appends in the order given; checks give ascending keys where an ordered list must
    // end up as written.
    void Fill(const Keys& keys)
    {
        // ASSERT_TRUE returns from the function it stands in, so Fill has to return void, and a
        // refused element ends the filling here while the calling check carries on. Fill does not
        // empty the container first: a second call adds behind the first. It leaves the cursor on
        // the last key added.
        for (Key k : keys) {
            ASSERT_TRUE(AddTail(k));
        }
    }
    // Front to back through positions, which leaves the cursor alone.
    Keys Contents()
    {
        Keys out;
        // On an empty container FirstPosition already equals EndPosition, so the loop does not run
        // and the answer is an empty vector. The checks can call this between two cursor
        // assertions because no cursor operation is used.
        for (Position p = FirstPosition(); p != EndPosition(); p = NextPosition(p)) {
            out.push_back(RefAtPosition(p));
        }
        return out;
    }
    Position PositionAt(int32_t index)
    {
        // Counts steps from the front and does not call ToIndex, so a check can compare what
        // ToIndex answers with a position reached another way. Index 0 answers FirstPosition, and
        // index 2 takes two steps.
        Position p = FirstPosition();
        for (int32_t k = 0; k < index; ++k) {
            p = NextPosition(p);
        }
        return p;
    }
};

// --- Containers and their elements ------------------------------------------------------

template <typename C, Level L>
struct TraitsBase {
    using Container = C;
    static Behaviour Traits()
    {
        // Starts from the defaults and sets only the level. The derived traits call this version
        // by its qualified name and add their own fields, since a static Traits in a derived class
        // hides this one.
        Behaviour b;
        b.level = L;
        return b;
    }
};

// For lists whose elements convert to and from an integer. Make and KeyOf must undo each other for
// every key the checks use, because expectations are written as keys and compared after the round
// trip.
template <typename C>
struct WordTraits : TraitsBase<C, Level::kLinked> {
    using Element = typename C::Element;
    // The probe owns a Holder and not a bare container, so that each traits class can decide how
    // its container is constructed and what has to live beside it.
    struct Holder {
        C c;
    };
    static Element Make(Key n) { return static_cast<Element>(n); }
    static Key KeyOf(const Element& e) { return static_cast<Key>(e); }
};

// Ordered lists with their by-value reads on, so that they answer elements.
template <typename C>
struct SortedWordTraits : WordTraits<C> {
    struct Holder {
        // Runs after c is built and before the probe can be used, so every check sees the list
        // with the flag already set.
        Holder() { c.fValueAccess = 1; }
        C c;
    };
    static Behaviour Traits()
    {
        Behaviour b = WordTraits<C>::Traits();
        b.ordered = true;
        return b;
    }
};

// Items for the handle lists, one per key.
struct Item {
    // Answers the same number that HandleTraits::KeyOf reads, so an order by this key is the order
    // of the keys the checks write down.
    uint32_t OrderingKey() const { return fLayer; }
    uint32_t fLayer;
};

// Answers the one Item that stands for a key, so two handles made from equal keys point to the
// same object. The table is static, so the pointers stay valid for every container in every test.
// The key must be below 64; the largest one the checks use is 40. Storing fLayer again on a later
// call writes the value it already has.
Item* ItemFor(Key n)
{
    static Item items[64] = {};
    items[n].fLayer = n;
    return &items[n];
}

template <typename C>
struct HandleTraits : TraitsBase<C, Level::kLinked> {
    using Element = ObjectHandle<Item>;
    struct Holder {
        C c;
    };
    static Element Make(Key n) { return Element(ItemFor(n)); }
    // Reads through fObject, so it needs a handle that points to an Item. Every handle that Make
    // builds does.
    static Key KeyOf(const Element& e) { return e.fObject->fLayer; }
};

template <typename C>
struct SortedHandleTraits : HandleTraits<C> {
    struct Holder {
        // Needed for the same reason as in SortedWordTraits: the Value reads are compared with the
        // Ref reads on this list too.
        Holder() { c.fValueAccess = 1; }
        C c;
    };
    static Behaviour Traits()
    {
        Behaviour b = HandleTraits<C>::Traits();
        b.ordered = true;
        return b;
    }
};

// For lists of records that are recognised by fId. KeyOf reads only that field, so the checks see
// a record as its id.
template <typename C>
struct RecordTraits : TraitsBase<C, Level::kLinked> {
    using Element = typename C::Element;
    struct Holder {
        C c;
    };
    static Element Make(Key n)
    {
        // The braces value-initialise the record before its fields are set. As fId and fFlag both
        // come from the key, two records made from one key agree in them, which the searches need.
        // Key 3 gives flag 1 and key 4 gives flag 0.
        Element e{};
        // The cast goes to whatever type the record gives its id, so one Make serves record types
        // with different id types.
        e.fId = static_cast<decltype(e.fId)>(n);
        e.fFlag = static_cast<uint8_t>(n & 1);
        return e;
    }
    static Key KeyOf(const Element& e) { return static_cast<Key>(e.fId); }
};

template <typename C, Level L>
struct ArrayTraits : TraitsBase<C, L> {
    using Element = typename C::Element;
    static Element Make(Key n) { return static_cast<Element>(n); }
    static Key KeyOf(const Element& e) { return static_cast<Key>(e); }
    static Behaviour Traits()
    {
        Behaviour b = TraitsBase<C, L>::Traits();
        // True for Array<Element> itself and for classes derived from it, as is_base_of counts a
        // class as its own base. Only the bounded branch of CheckCapacityOperationsFollowTheLevel
        // reads the flag; the growable branch expects SetCapacity to work without asking.
        b.setsCapacity = std::is_base_of_v<Array<Element>, C>;
        return b;
    }
};

// N must be at least 9: CheckEveryInsertionPlacesItsElementAndMakesItCurrent fills three elements
// and inserts six more, all of which must be accepted. It should also stay below 20, the key
// CheckFullContainers offers to a full array, so that a wrongly accepted element stands out from
// the keys 1 to N.
template <typename C, uint32_t N>
struct BoundedTraits : ArrayTraits<C, Level::kBounded> {
    static constexpr uint32_t kCapacity = N;
    static Behaviour Traits()
    {
        Behaviour b = ArrayTraits<C, Level::kBounded>::Traits();
        b.capacity = N;
        return b;
    }
};

// An array over a buffer that its owner keeps.
struct FixedArrayTraits : BoundedTraits<FixedArray<uint32_t>, 16> {
    struct Holder {
        // Declared before c because members are initialised in this order and c is given the
        // buffer's address. It also outlives c, as members are destroyed in reverse order.
        uint32_t buffer[kCapacity] = {};
        FixedArray<uint32_t> c{buffer, 0, kCapacity};
    };
};

struct InlineArrayTraits : BoundedTraits<InlineArray<StoredWord, 10>, 10> {
    struct Holder {
        InlineArray<StoredWord, 10> c;
    };
};

// The same Array<uint32_t> as in the two growing traits below, told apart only by its constructor
// arguments. That is why ContainerNames has to look at the traits for the arrays and not at the
// container type.
struct NonGrowingArrayTraits : BoundedTraits<Array<uint32_t>, 12> {
    struct Holder {
        // The capacity passed is kCapacity, the number Behaviour reports, because the checks
        // compare Size with it. With 0 as the last argument the array is expected to refuse an
        // element once it is full.
        Array<uint32_t> c{kCapacity, 0, 0};
    };
};

// The growing arrays start small so that the checks make them grow.
struct AutoGrowthArrayTraits : ArrayTraits<Array<uint32_t>, Level::kGrowable> {
    struct Holder {
        Array<uint32_t> c{2, 0, Array<uint32_t>::kAutoGrow};
    };
};

// Differs from AutoGrowthArrayTraits in its last argument, 3 in place of kAutoGrow, so both ways
// of growing go through the same checks.
struct StepGrowthArrayTraits : ArrayTraits<Array<uint32_t>, Level::kGrowable> {
    struct Holder {
        Array<uint32_t> c{1, 0, 3};
    };
};

struct WordArrayTraits : ArrayTraits<WordArray, Level::kGrowable> {
    struct Holder {
        WordArray c;
    };
};

struct ArrayListTraits : ArrayTraits<ArrayList, Level::kGrowable> {
    struct Holder {
        ArrayList c{1, 0, ArrayList::kAutoGrow};
    };
};

struct ObjectListArrayTraits : ArrayTraits<ObjectListArray, Level::kGrowable> {
    struct Holder {
        ObjectListArray c{1, 0, ObjectListArray::kAutoGrow};
    };
    static Behaviour Traits()
    {
        // The element order is reversed for this container: after Sort(false) the checks expect
        // the highest key first. Only CheckSortOrdersInPlaceBothWays uses the flag, by exchanging
        // its two expected results.
        Behaviour b = ArrayTraits<ObjectListArray, Level::kGrowable>::Traits();
        b.reverseOrder = true;
        return b;
    }
};

// The probe over one container, reached only through its Sequence interface, as the
// container's users reach it.
template <typename Tr>
class ProbeOf final : public Probe {
public:
    using E = typename Tr::Element;

    Behaviour Traits() const override { return Tr::Traits(); }
    // Builds a probe with the same Tr, which is what makes the downcast in Of valid when the new
    // probe is passed back to this one.
    std::unique_ptr<Probe> NewLike() const override { return std::make_unique<ProbeOf>(); }

    bool IsEmpty() override { return c.IsEmpty(); }
    bool IsFull() override { return c.IsFull(); }
    uint32_t Count() override { return c.Count(); }
    bool CanGrow() override { return c.CanGrow(); }
    bool SetCapacity(uint32_t n) override { return c.SetCapacity(n); }
    uint32_t Size() override { return c.Size(); }
    bool Add(Key k) override { return c.Add(Tr::Make(k)); }
    bool RemoveAll() override { return c.RemoveAll(); }

    // The element accessors of Sequence answer pointers, and KeyOr turns a null one into kNull. A
    // check can therefore compare a missing element like any other value and never dereferences
    // anything itself.
    Key Index(int32_t i) override { return KeyOr(c[i]); }
    Key At(int32_t i) override { return KeyOr(c.At(i)); }
    Key PostIncrement() override { return KeyOr(c++); }
    Position PreIncrement() override { return ++c; }
    Key PostDecrement() override { return KeyOr(c--); }
    Position PreDecrement() override { return --c; }
    // Assign answers a reference, and comparing its address with c shows that the answer is the
    // container assigned to and not the source or a copy. AppendAll is tested in the same way.
    bool Assign(Probe& other) override { return &c.Assign(Of(other)) == &c; }
    bool AppendAll(Probe& other) override { return &c.AppendAll(Of(other)) == &c; }

    bool HasCurrent() override { return c.HasCurrent(); }
    void ToFirst() override { c.ToFirst(); }
    void ToLast() override { c.ToLast(); }
    Position ToNext() override { return c.ToNext(); }
    Position ToPrevious() override { return c.ToPrevious(); }
    Position ToIndex(int32_t i) override { return c.ToIndex(i); }
    Key FirstRef() override { return KeyOr(c.FirstRef()); }
    Key FirstValue() override { return KeyOr(c.FirstValue()); }
    Key LastRef() override { return KeyOr(c.LastRef()); }
    Key LastValue() override { return KeyOr(c.LastValue()); }
    Key NextRef() override { return KeyOr(c.NextRef()); }
    Key NextValue() override { return KeyOr(c.NextValue()); }
    Key PreviousRef() override { return KeyOr(c.PreviousRef()); }
    Key PreviousValue() override { return KeyOr(c.PreviousValue()); }
    Key CurrentRef() override { return KeyOr(c.CurrentRef()); }
    Key CurrentValue() override { return KeyOr(c.CurrentValue()); }
    Key SeekRef(int32_t i) override { return KeyOr(c.SeekRef(i)); }
    Key SeekValue(int32_t i) override { return KeyOr(c.SeekValue(i)); }
    int32_t CurrentIndex() override { return c.CurrentIndex(); }

    bool AddHead(Key k) override { return c.AddHead(Tr::Make(k)); }
    bool AddTail(Key k) override { return c.AddTail(Tr::Make(k)); }
    bool InsertAfterCurrent(Key k) override { return c.InsertAfterCurrent(Tr::Make(k)); }
    bool InsertBeforeCurrent(Key k) override { return c.InsertBeforeCurrent(Tr::Make(k)); }
    bool InsertAt(int32_t i, Key k) override { return c.InsertAt(i, Tr::Make(k)); }
    bool RemoveFirst() override { return c.RemoveFirst(); }
    bool RemoveLast() override { return c.RemoveLast(); }
    bool RemoveCurrent() override { return c.RemoveCurrent(); }
    bool RemoveCurrentMoveNext() override { return c.RemoveCurrentMoveNext(); }
    bool RemoveCurrentMovePrevious() override { return c.RemoveCurrentMovePrevious(); }
    bool RemoveAtIndex(int32_t i) override { return c.RemoveAtIndex(i); }

    Position EndPosition() override { return c.EndPosition(); }
    Position FirstPosition() override { return c.FirstPosition(); }
    Position LastPosition() override { return c.LastPosition(); }
    Position CurrentPosition() override { return c.CurrentPosition(); }
    Position NextPosition(Position p) override { return c.NextPosition(p); }
    Position PreviousPosition(Position p) override { return c.PreviousPosition(p); }
    Key RefAtPosition(Position p) override { return KeyOr(c.RefAtPosition(p)); }
    Key ValueAtPosition(Position p) override { return KeyOr(c.ValueAtPosition(p)); }
    Key RefAtIndex(int32_t i) override { return KeyOr(c.RefAtIndex(i)); }
    Key ValueAtIndex(int32_t i) override { return KeyOr(c.ValueAtIndex(i)); }
    void Swap(Position p, Position q) override { c.Swap(p, q); }
    Position SetCurrentPosition(Position p) override { return c.SetCurrentPosition(p); }
    Position RemoveAtPosition(Position p) override { return c.RemoveAtPosition(p); }

    bool Equals(Probe& other) override { return c.Equals(Of(other)); }
    bool Contains(Key k) override { return c.Contains(Tr::Make(k)); }
    Position Find(Key k) override { return c.Find(Tr::Make(k)); }
    int32_t IndexOf(Key k) override { return c.IndexOf(Tr::Make(k)); }
    bool Remove(Key k) override { return c.Remove(Tr::Make(k)); }
    bool RemoveEvery(Key k) override { return c.RemoveEvery(Tr::Make(k)); }
    void Sort(bool descending) override { c.Sort(descending); }
    bool IsSorted(bool descending) override { return c.IsSorted(descending); }

    // Uses the index operator, so asking for this address moves the cursor to i, as Index does.
    // The four address functions below it do not use that operator.
    const void* IndexAddress(int32_t i) override { return c[i]; }
    const void* RefAddressAtIndex(int32_t i) override { return c.RefAtIndex(i); }
    const void* ValueAddressAtIndex(int32_t i) override { return c.ValueAtIndex(i); }
    const void* RefAddressAtPosition(Position p) override { return c.RefAtPosition(p); }
    const void* ValueAddressAtPosition(Position p) override { return c.ValueAtPosition(p); }
    Key DefaultKey() override
    {
        // Asks at compile time, so the KeyOf(E{}) line is instantiated only for elements that can
        // be default-built and converted to a key. The others answer kNull. The checks ask for
        // this key only on the array levels.
        if constexpr (std::is_default_constructible_v<E> && std::is_convertible_v<E, Key>) {
            return Tr::KeyOf(E{});
        } else {
            return kNull;
        }
    }

private:
    // Tests the pointer before KeyOf reads through it. kNull lies far above the keys 1 to 40, so
    // it cannot be taken for an element of a check.
    static Key KeyOr(const E* e) { return e != nullptr ? Tr::KeyOf(*e) : kNull; }
    // Valid only when other is a ProbeOf with the same Tr; the static_cast does not verify it. The
    // checks keep to this by passing either the probe itself or one obtained from its NewLike.
    static Sequence<E>& Of(Probe& other) { return static_cast<ProbeOf&>(other).c; }

    // Must stay declared before c: the reference is bound to a member of this object, which has to
    // be constructed first. Probes are passed on by reference or unique_ptr and are not copied,
    // since a copied reference would still name the container of the source.
    typename Tr::Holder fHolder;
    Sequence<E>& c = fHolder.c;
};

// What an ordered list holds after the same insertions: the keys in order.
Keys Ordered(Keys keys)
{
    // Takes its argument by value, so the caller's list keeps the order of insertion and can grow
    // further.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// --- Counts, cursor and access on an empty container ----------------------------------

void CheckEmptyContainer(Probe& c)
{
    // Each question must get its empty answer: false, -1, EndPosition or kNull. The check relies
    // on the container being new and adds nothing to it.
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(c.Count(), 0u);
    EXPECT_FALSE(c.HasCurrent());
    EXPECT_EQ(c.CurrentIndex(), -1);
    EXPECT_EQ(c.CurrentPosition(), c.EndPosition());
    EXPECT_EQ(c.FirstPosition(), c.EndPosition());
    EXPECT_EQ(c.LastPosition(), c.EndPosition());
    EXPECT_EQ(c.CurrentRef(), kNull);
    EXPECT_EQ(c.CurrentValue(), kNull);
    EXPECT_EQ(c.FirstRef(), kNull);
    EXPECT_EQ(c.IndexOf(1), -1);
    EXPECT_EQ(c.Find(1), c.EndPosition());
    EXPECT_FALSE(c.Contains(1));
    EXPECT_FALSE(c.Remove(1));
    EXPECT_FALSE(c.RemoveFirst());
    EXPECT_FALSE(c.RemoveLast());
    EXPECT_FALSE(c.RemoveCurrent());
    EXPECT_FALSE(c.RemoveAtIndex(0));
    EXPECT_FALSE(c.RemoveAtIndex(-1));
    EXPECT_FALSE(c.RemoveCurrentMoveNext());
    EXPECT_FALSE(c.RemoveCurrentMovePrevious());
    EXPECT_EQ(c.RemoveAtPosition(c.EndPosition()), c.EndPosition());
    // The result of RemoveAll tells whether there was anything to remove, so an empty container
    // answers false. CheckRemoveAllEmpties sees both answers.
    EXPECT_FALSE(c.RemoveAll());
    // With no two neighbours out of order, an empty container counts as sorted in both directions.
    EXPECT_TRUE(c.IsSorted(false));
    EXPECT_TRUE(c.IsSorted(true));
    // Asked again at the end to see that none of the refused removals disturbed the count.
    EXPECT_TRUE(c.IsEmpty());
}

// --- Insertion ----------------------------------------------------------------------------

void CheckAddTailMakesEachNewElementCurrent(Probe& c)
{
    // The keys ascend, so ordered lists end up with the same contents and the expectations need no
    // branch. Key k is the k-th element and lies at index k - 1; after key 4 the count is 4 and
    // the cursor index 3.
    for (Key k = 1; k <= 6; ++k) {
        ASSERT_TRUE(c.AddTail(k));
        EXPECT_EQ(c.Count(), k);
        EXPECT_FALSE(c.IsEmpty());
        EXPECT_EQ(c.CurrentIndex(), static_cast<int32_t>(k - 1));
        EXPECT_EQ(c.CurrentRef(), k);
    }
    EXPECT_EQ(c.Contents(), (Keys{1, 2, 3, 4, 5, 6}));
    // Add must behave like AddTail here: the element goes to the end and becomes the current one.
    ASSERT_TRUE(c.Add(7));
    EXPECT_EQ(c.Contents(), (Keys{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(c.CurrentRef(), 7u);
}

void CheckEveryInsertionPlacesItsElementAndMakesItCurrent(Probe& c)
{
    const bool ordered = c.Traits().ordered;
    c.Fill({1, 2, 3});
    Keys all = {1, 2, 3};
    // Handles one insertion for both kinds of container. The unordered contents and index are what
    // a plain list or array must show; an ordered list ignores them and must hold all keys so far
    // in ascending order. The element must become current in both cases, so that is tested before
    // the branch. A refused insertion returns from the lambda before the key is recorded in all.
    auto check = [&](bool inserted, Key key, const Keys& unordered, int32_t unorderedIndex) {
        ASSERT_TRUE(inserted);
        all.push_back(key);
        EXPECT_EQ(c.CurrentRef(), key);
        if (ordered) {
            EXPECT_EQ(c.Contents(), Ordered(all));
        } else {
            EXPECT_EQ(c.Contents(), unordered);
            EXPECT_EQ(c.CurrentIndex(), unorderedIndex);
        }
    };
    check(c.AddHead(4), 4, {4, 1, 2, 3}, 0);
    // The new element takes index 2 itself and pushes the former one back: {4, 1, 2, 3} becomes
    // {4, 1, 5, 2, 3}.
    check(c.InsertAt(2, 5), 5, {4, 1, 5, 2, 3}, 2);
    // Puts the cursor on key 1 for the unordered containers. The next insertion places 6 behind
    // it, at index 2, and makes 6 current; 7 then goes before 6 and takes over index 2.
    c.ToIndex(1);
    check(c.InsertAfterCurrent(6), 6, {4, 1, 6, 5, 2, 3}, 2);
    check(c.InsertBeforeCurrent(7), 7, {4, 1, 7, 6, 5, 2, 3}, 2);
    // An index equal to the count is valid and appends. Here three filled and four inserted
    // elements make it 7.
    check(c.InsertAt(static_cast<int32_t>(c.Count()), 8), 8, {4, 1, 7, 6, 5, 2, 3, 8}, 7);
    check(c.InsertAt(0, 9), 9, {9, 4, 1, 7, 6, 5, 2, 3, 8}, 0);
}

// A post made while a queue is walked goes right behind the entry being worked, and
// the walk meets it next.
void CheckInsertAfterCurrentWhileWalking(Probe& c)
{
    // The walk stands on key 2 when 9 is inserted. In an unordered container 9 lands at index 2
    // and becomes current, so one more step leads to 3 and no element is skipped or met twice.
    c.Fill({1, 2, 3});
    c.ToFirst();
    c.ToNext();
    ASSERT_TRUE(c.InsertAfterCurrent(9));
    EXPECT_EQ(c.CurrentRef(), 9u);
    if (c.Traits().ordered) {
        // An ordered list ignores the cursor when it places an element, and 9 is the highest key,
        // so it goes to the tail.
        EXPECT_EQ(c.Contents(), (Keys{1, 2, 3, 9}));
    } else {
        EXPECT_EQ(c.Contents(), (Keys{1, 2, 9, 3}));
        EXPECT_EQ(c.CurrentIndex(), 2);
        c.ToNext();
        EXPECT_EQ(c.CurrentRef(), 3u);
    }
}

void CheckInsertionAtAMissingCursor(Probe& c)
{
    c.Fill({1, 2, 3});
    // Stepping forward from the last element leaves the cursor on none while the container still
    // holds three elements. That separates this case from the empty container checked next.
    c.ToLast();
    c.ToNext();
    ASSERT_FALSE(c.HasCurrent());
    const bool after = c.InsertAfterCurrent(4);
    if (c.Traits().Indexed()) {
        // The array levels refuse and change nothing.
        EXPECT_FALSE(after);
        EXPECT_FALSE(c.InsertBeforeCurrent(5));
        EXPECT_EQ(c.Contents(), (Keys{1, 2, 3}));
        EXPECT_FALSE(c.HasCurrent());
    } else {
        // A List appends (an ordered one places by order, the tail here).
        EXPECT_TRUE(after);
        EXPECT_EQ(c.CurrentRef(), 4u);
        // The insertion made 4 the current element, so the cursor has to be stepped off the end
        // again before InsertBeforeCurrent can be tried without one.
        c.ToNext();
        ASSERT_FALSE(c.HasCurrent());
        EXPECT_TRUE(c.InsertBeforeCurrent(5));
        EXPECT_EQ(c.Contents(), (Keys{1, 2, 3, 4, 5}));
        EXPECT_EQ(c.CurrentRef(), 5u);
        EXPECT_EQ(c.CurrentIndex(), 4);
    }
}

void CheckInsertionAtTheCursorOfAnEmptyContainer(Probe& c)
{
    // An empty container has no current element either, so the same split applies: the array
    // levels refuse even though there is room, and the lists take the element as their only one.
    const bool inserted = c.InsertBeforeCurrent(3);
    if (c.Traits().Indexed()) {
        EXPECT_FALSE(inserted);
        EXPECT_TRUE(c.IsEmpty());
    } else {
        EXPECT_TRUE(inserted);
        EXPECT_EQ(c.Contents(), (Keys{3}));
        EXPECT_EQ(c.CurrentRef(), 3u);
    }
}

// --- Removal and the cursor --------------------------------------------------------------

void CheckRemovalKeepsTheCursorOnItsElementOrClearsIt(Probe& c)
{
    // The cursor starts on key 3 at index 2. Removing index 0 leaves {2, 3, 4, 5}, so key 3 stays
    // current while its index drops to 1. An array that kept the bare index would end on key 4.
    c.Fill({1, 2, 3, 4, 5});
    c.ToIndex(2);
    ASSERT_TRUE(c.RemoveAtIndex(0));  // before the cursor
    EXPECT_EQ(c.CurrentRef(), 3u);
    EXPECT_EQ(c.CurrentIndex(), 1);
    // Index 3 now holds key 5, the last of four elements.
    ASSERT_TRUE(c.RemoveAtIndex(3));  // after it
    EXPECT_EQ(c.Contents(), (Keys{2, 3, 4}));
    EXPECT_EQ(c.CurrentRef(), 3u);
    ASSERT_TRUE(c.RemoveLast());
    EXPECT_EQ(c.CurrentRef(), 3u);
    // Plain RemoveCurrent does not choose a neighbour: the cursor goes to none even though key 2
    // is left, and a second call is refused until the cursor is set again.
    ASSERT_TRUE(c.RemoveCurrent());
    EXPECT_EQ(c.Contents(), (Keys{2}));
    EXPECT_FALSE(c.HasCurrent());
    EXPECT_EQ(c.CurrentIndex(), -1);
    EXPECT_FALSE(c.RemoveCurrent());
    // One element is left, so index 1 is the first one past the end. Both refused indexes must
    // leave the count at 1.
    EXPECT_FALSE(c.RemoveAtIndex(1));
    EXPECT_FALSE(c.RemoveAtIndex(-1));
    EXPECT_EQ(c.Count(), 1u);
    c.ToFirst();
    ASSERT_TRUE(c.RemoveFirst());  // the current one
    EXPECT_FALSE(c.HasCurrent());
    EXPECT_TRUE(c.IsEmpty());
}

void CheckRemoveCurrentMoveNextAndPrevious(Probe& c)
{
    // The cursor is on key 2. Removing it and moving on lands on 3; removing 3 and moving back
    // lands on 1, which leaves {1, 4}.
    c.Fill({1, 2, 3, 4});
    c.ToIndex(1);
    ASSERT_TRUE(c.RemoveCurrentMoveNext());
    EXPECT_EQ(c.Contents(), (Keys{1, 3, 4}));
    EXPECT_EQ(c.CurrentRef(), 3u);
    ASSERT_TRUE(c.RemoveCurrentMovePrevious());
    EXPECT_EQ(c.Contents(), (Keys{1, 4}));
    EXPECT_EQ(c.CurrentRef(), 1u);
    // Key 4 has no follower, so the removal itself succeeds but the cursor ends on none, although
    // key 1 remains. The two calls after that have no current element to remove and answer false.
    c.ToLast();
    ASSERT_TRUE(c.RemoveCurrentMoveNext());
    EXPECT_EQ(c.Contents(), (Keys{1}));
    EXPECT_FALSE(c.HasCurrent());
    EXPECT_FALSE(c.RemoveCurrentMoveNext());
    EXPECT_FALSE(c.RemoveCurrentMovePrevious());
    EXPECT_EQ(c.Count(), 1u);
}

void CheckRemoveAtPositionAnswersTheFollower(Probe& c)
{
    c.Fill({1, 2, 3});
    // Removing key 2 answers the position of key 3, so a loop can remove while it walks by going
    // on from the answer. Removing the last element answers EndPosition, which ends such a loop.
    const Position next = c.RemoveAtPosition(c.PositionAt(1));
    ASSERT_NE(next, c.EndPosition());
    EXPECT_EQ(c.RefAtPosition(next), 3u);
    EXPECT_EQ(c.RemoveAtPosition(c.LastPosition()), c.EndPosition());
    // There is no element at EndPosition, so nothing is removed and the answer is EndPosition
    // again. The contents below confirm that key 1 survived.
    EXPECT_EQ(c.RemoveAtPosition(c.EndPosition()), c.EndPosition());
    EXPECT_EQ(c.Contents(), (Keys{1}));
}

void CheckRemoveAllEmpties(Probe& c)
{
    c.Fill({1, 2, 3});
    // The cursor is placed on a middle element so that the check sees it being cleared together
    // with the contents.
    c.ToIndex(1);
    EXPECT_TRUE(c.RemoveAll());
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(c.Count(), 0u);
    EXPECT_FALSE(c.HasCurrent());
    EXPECT_FALSE(c.RemoveAll());
}

// --- Walking --------------------------------------------------------------------------

void CheckPositionsWalkBothWaysWithoutMovingTheCursor(Probe& c)
{
    c.Fill({1, 2, 3});
    // Parks the cursor on key 2 for the whole walk. Any position call that moved it would show in
    // the two cursor assertions after the walk.
    c.ToIndex(1);
    Keys backwards;
    for (Position p = c.LastPosition(); p != c.EndPosition(); p = c.PreviousPosition(p)) {
        backwards.push_back(c.RefAtPosition(p));
        // Reading by value and by reference must reach the same stored element, so the addresses
        // are compared and not just the keys, which a copy would match as well.
        EXPECT_EQ(c.ValueAddressAtPosition(p), c.RefAddressAtPosition(p));
    }
    EXPECT_EQ(backwards, (Keys{3, 2, 1}));
    EXPECT_EQ(c.NextPosition(c.LastPosition()), c.EndPosition());
    EXPECT_EQ(c.PreviousPosition(c.FirstPosition()), c.EndPosition());
    EXPECT_EQ(c.NextPosition(c.EndPosition()), c.EndPosition());
    EXPECT_EQ(c.PreviousPosition(c.EndPosition()), c.EndPosition());
    EXPECT_EQ(c.CurrentPosition(), c.PositionAt(1));
    EXPECT_EQ(c.CurrentIndex(), 1);

    const Position last = c.PositionAt(2);
    EXPECT_EQ(c.SetCurrentPosition(last), last);
    EXPECT_EQ(c.CurrentIndex(), 2);
    // Setting the cursor to EndPosition is allowed and is a way to clear it.
    EXPECT_EQ(c.SetCurrentPosition(c.EndPosition()), c.EndPosition());
    EXPECT_FALSE(c.HasCurrent());
}

void CheckCursorStepsOffEitherEndToNone(Probe& c)
{
    c.Fill({1, 2, 3});
    c.ToFirst();
    EXPECT_EQ(c.CurrentIndex(), 0);
    // Stepping off the front does not wrap round to the last element, and from none neither
    // direction finds a way back in. Only a call that names a place, such as ToFirst, ToLast or
    // ToIndex, sets the cursor again.
    EXPECT_EQ(c.ToPrevious(), c.EndPosition());
    EXPECT_FALSE(c.HasCurrent());
    EXPECT_EQ(c.ToNext(), c.EndPosition()) << "from none the cursor stays on none";
    EXPECT_EQ(c.ToPrevious(), c.EndPosition());
    c.ToLast();
    EXPECT_EQ(c.CurrentIndex(), 2);
    EXPECT_EQ(c.ToPrevious(), c.PositionAt(1));
    EXPECT_EQ(c.ToNext(), c.PositionAt(2));
    EXPECT_EQ(c.ToNext(), c.EndPosition());
    EXPECT_FALSE(c.HasCurrent());
    EXPECT_EQ(c.ToIndex(1), c.PositionAt(1));
    EXPECT_EQ(c.CurrentRef(), 2u);
    // Three elements have the indexes 0 to 2, so 3 is just past the end. The cursor goes to none
    // and does not stay on the element it was on.
    EXPECT_EQ(c.ToIndex(3), c.EndPosition());
    EXPECT_FALSE(c.HasCurrent());
    // Puts the cursor back on an element first. Without this it would already be on none and the
    // next two lines could not show that -1 clears it.
    c.ToIndex(0);
    EXPECT_EQ(c.ToIndex(-1), c.EndPosition());
    EXPECT_FALSE(c.HasCurrent());
}

void CheckNamedReadsMoveTheCursor(Probe& c)
{
    c.Fill({1, 2, 3});
    // Each read moves the cursor and answers the element it arrives at, so every expectation
    // depends on the line before it: last is 3, previous 2, first 1, next 2, last 3. The order of
    // these lines must be kept.
    EXPECT_EQ(c.LastRef(), 3u);
    EXPECT_EQ(c.PreviousValue(), 2u);
    EXPECT_EQ(c.FirstValue(), 1u);
    EXPECT_EQ(c.NextRef(), 2u);
    EXPECT_EQ(c.LastValue(), 3u);
    // From the last element the step leads to none, so there is nothing to read and the cursor is
    // cleared.
    EXPECT_EQ(c.NextValue(), kNull);
    EXPECT_FALSE(c.HasCurrent());
    EXPECT_EQ(c.SeekRef(1), 2u);
    EXPECT_EQ(c.PreviousRef(), 1u);
    EXPECT_EQ(c.SeekValue(2), 3u);
    EXPECT_EQ(c.CurrentIndex(), 2);
}

void CheckIndexOperatorMovesTheCursorAndAtDoesNot(Probe& c)
{
    c.Fill({1, 2, 3});
    // Takes the cursor to none, so that a move made by At would be visible at once.
    c.ToLast();
    c.ToNext();
    EXPECT_EQ(c.At(1), 2u);
    EXPECT_FALSE(c.HasCurrent());
    EXPECT_EQ(c.Index(1), 2u);
    EXPECT_EQ(c.CurrentIndex(), 1);
    // IndexAddress goes through the index operator with the index that is already current, so the
    // cursor is still on 1 in the later assertion.
    EXPECT_EQ(c.IndexAddress(1), c.RefAddressAtIndex(1));
    EXPECT_EQ(c.RefAtIndex(2), 3u);
    EXPECT_EQ(c.ValueAddressAtIndex(0), c.RefAddressAtIndex(0));
    EXPECT_EQ(c.CurrentIndex(), 1);
    EXPECT_EQ(c.Count(), 3u);
}

void CheckIndexOperatorPastTheCount(Probe& c)
{
    c.Fill({1, 2, 3});
    c.ToFirst();
    // Past the count the levels differ most. The array part runs in two stages, first at an index
    // inside the capacity and then at the capacity itself, and the second stage takes its numbers
    // anew from the container because the first one may have changed the count.
    if (c.Traits().Indexed()) {
        // Inside the capacity an array counts the place in as a default element, which
        // is how owners fill a fixed number of entries; At only reaches it.
        if (c.Size() > 4) {
            // Index 4 lies past the three elements but inside the capacity, so RefAtIndex gives
            // its address without counting it. The index operator then raises the count from 3 to
            // 5: place 4 is asked for, and place 3, which lies between, is counted in with it. An
            // array with a capacity of 4 or less skips this stage.
            EXPECT_NE(c.RefAddressAtIndex(4), nullptr);
            EXPECT_EQ(c.Count(), 3u);
            EXPECT_EQ(c.Index(4), c.DefaultKey());
            EXPECT_EQ(c.At(3), c.DefaultKey());
            EXPECT_EQ(c.Count(), 5u);
            EXPECT_EQ(c.CurrentIndex(), 4);
        }
        // At the capacity At reaches nothing. The index operator makes an array that
        // can grow take the place and count it in; one that cannot answers nothing and
        // the cursor goes to none.
        const int32_t size = static_cast<int32_t>(c.Size());
        // Either 5 or 3, depending on whether the first stage ran, so the later lines compare with
        // this value and not with a fixed number.
        const uint32_t count = c.Count();
        EXPECT_EQ(c.At(size), kNull);
        EXPECT_EQ(c.Count(), count);
        if (c.Traits().level == Level::kGrowable) {
            // The index equals the old capacity, so reaching it forces the array to grow, and all
            // places up to it are counted. From a capacity of 8, Index(8) would leave a count of 9
            // and the cursor on 8.
            EXPECT_EQ(c.Index(size), c.DefaultKey());
            EXPECT_GT(c.Size(), static_cast<uint32_t>(size));
            EXPECT_EQ(c.Count(), static_cast<uint32_t>(size) + 1);
            EXPECT_EQ(c.CurrentIndex(), size);
        } else {
            EXPECT_EQ(c.Index(size), kNull);
            EXPECT_EQ(c.Count(), count);
            EXPECT_FALSE(c.HasCurrent());
        }
    } else {
        // A list has no places beyond its elements: the index operator answers nothing, clears the
        // cursor and must not add an element, which the count at the end confirms.
        EXPECT_EQ(c.Index(3), kNull);
        EXPECT_FALSE(c.HasCurrent());
        EXPECT_EQ(c.At(3), kNull);
        EXPECT_EQ(c.At(-1), kNull);
        EXPECT_EQ(c.Count(), 3u);
    }
}

void CheckPostfixStepsAnswerTheElementThatWasCurrent(Probe& c)
{
    c.Fill({1, 2});
    c.ToLast();
    // The postfix form answers key 2, the element the cursor is leaving, although the step has
    // already taken it off the end. Once the cursor is on none there is no element to answer.
    EXPECT_EQ(c.PostIncrement(), 2u);
    EXPECT_FALSE(c.HasCurrent());
    EXPECT_EQ(c.PostIncrement(), kNull);
    EXPECT_FALSE(c.HasCurrent());
    c.ToFirst();
    // The prefix form answers the position arrived at, here that of key 2, whereas the postfix
    // form answers an element.
    EXPECT_EQ(c.PreIncrement(), c.PositionAt(1));
    EXPECT_EQ(c.CurrentIndex(), 1);
    EXPECT_EQ(c.PreDecrement(), c.PositionAt(0));
    EXPECT_EQ(c.PostDecrement(), 1u);
    EXPECT_FALSE(c.HasCurrent());
}

// --- Search ----------------------------------------------------------------------------

void CheckSearchFindsTheFirstMatch(Probe& c)
{
    c.Fill({1, 2, 2, 2, 3});
    // Fill already leaves the cursor on the last element; naming index 4 makes the starting point
    // explicit. Both matches and misses are tried before the cursor is looked at again.
    c.ToIndex(4);
    EXPECT_EQ(c.IndexOf(2), 1);
    EXPECT_EQ(c.IndexOf(3), 4);
    EXPECT_EQ(c.Find(2), c.PositionAt(1));
    EXPECT_EQ(c.Find(4), c.EndPosition());
    EXPECT_EQ(c.IndexOf(4), -1);
    EXPECT_TRUE(c.Contains(1));
    EXPECT_FALSE(c.Contains(4));
    EXPECT_EQ(c.CurrentIndex(), 4) << "searching leaves the cursor";
}

void CheckRemoveAndRemoveEvery(Probe& c)
{
    c.Fill({1, 2, 2, 2, 3});
    EXPECT_FALSE(c.Remove(4));
    EXPECT_EQ(c.Count(), 5u);
    // Remove takes out a single match and leaves the other two 2s in place. RemoveEvery then takes
    // those two and answers whether it removed anything, so calling it again gives false.
    EXPECT_TRUE(c.Remove(2));
    EXPECT_EQ(c.Contents(), (Keys{1, 2, 2, 3}));
    EXPECT_TRUE(c.RemoveEvery(2));
    EXPECT_EQ(c.Contents(), (Keys{1, 3}));
    EXPECT_FALSE(c.RemoveEvery(2));
    EXPECT_EQ(c.Contents(), (Keys{1, 3}));
}

// --- Comparison, copy and append ----------------------------------------------------------

struct EqualsCase {
    const char* name;
    Keys a;
    Keys b;
    bool equal;
};

// The lists are ascending, so ordered lists hold them as written. The prefix cases need the counts
// to be compared, and the first and last differences need both ends of the elements to be looked
// at.
const EqualsCase kEqualsCases[] = {
    {"BothEmpty", {}, {}, true},
    {"Same", {1, 2, 3}, {1, 2, 3}, true},
    {"PrefixIsShorter", {1, 2}, {1, 2, 3}, false},
    {"LongerThanOther", {1, 2, 3}, {1, 2}, false},
    {"LastDiffers", {1, 2, 3}, {1, 2, 4}, false},
    {"FirstDiffers", {1, 2, 3}, {2, 2, 3}, false},
    {"EmptyAgainstOne", {}, {1}, false},
};

void CheckEqualsComparesCountsAndElementsInStep(Probe& c)
{
    for (const EqualsCase& ec : kEqualsCases) {
        SCOPED_TRACE(ec.name);
        // Every row builds two new containers, so nothing carries over from the row before. The
        // probe c serves only to make containers of its kind.
        std::unique_ptr<Probe> a = c.NewLike();
        std::unique_ptr<Probe> b = c.NewLike();
        a->Fill(ec.a);
        b->Fill(ec.b);
        // Leaves the two cursors in different places, a on its first element and b on its last. A
        // comparison that started from a cursor and not from the front would then give a wrong
        // answer. For an empty container the index is -1.
        a->ToFirst();
        const int32_t aIndex = a->CurrentIndex();
        const int32_t bIndex = b->CurrentIndex();
        EXPECT_EQ(a->Equals(*b), ec.equal);
        // Asked in both directions, because an Equals that only walked its own elements would
        // accept a shorter list as equal to a longer one.
        EXPECT_EQ(b->Equals(*a), ec.equal);
        EXPECT_EQ(a->CurrentIndex(), aIndex);
        EXPECT_EQ(b->CurrentIndex(), bIndex);
    }
}

void CheckAssign(Probe& c)
{
    c.Fill({1, 2, 3});
    c.ToIndex(1);
    // Emptying the target before copying would lose the elements when source and target are the
    // same container. Contents and cursor must both come through unchanged.
    EXPECT_TRUE(c.Assign(c));
    EXPECT_EQ(c.Contents(), (Keys{1, 2, 3}));
    EXPECT_EQ(c.CurrentIndex(), 1) << "assigning a container to itself changes nothing";

    std::unique_ptr<Probe> other = c.NewLike();
    other->Fill({4, 5});
    other->ToFirst();
    EXPECT_TRUE(c.Assign(*other));
    EXPECT_EQ(c.Contents(), (Keys{4, 5}));
    // The cursor ends on the last element copied, as if each had been added with AddTail. The old
    // cursor on index 1 has no influence on this.
    EXPECT_EQ(c.CurrentRef(), 5u);
    EXPECT_EQ(other->CurrentIndex(), 0) << "the source's cursor is not touched";
    EXPECT_EQ(other->Contents(), (Keys{4, 5}));
}

void CheckAppendAll(Probe& c)
{
    c.Fill({1, 2});
    std::unique_ptr<Probe> other = c.NewLike();
    other->Fill({3, 4});
    // The source's cursor is on index 1, the last of its two elements, and must still be there
    // afterwards.
    other->ToLast();
    EXPECT_TRUE(c.AppendAll(*other));
    EXPECT_EQ(c.Contents(), (Keys{1, 2, 3, 4}));
    EXPECT_EQ(c.CurrentRef(), 4u);
    EXPECT_EQ(c.CurrentIndex(), 3);
    EXPECT_EQ(other->CurrentIndex(), 1);

    std::unique_ptr<Probe> empty = c.NewLike();
    // Appending nothing is allowed and leaves the count at 4.
    c.AppendAll(*empty);
    EXPECT_EQ(c.Count(), 4u);
}

void CheckAppendAllOfItselfCopiesWhatItHeldOnce(Probe& c)
{
    c.Fill({1, 2, 3});
    // Source and target are the same, so the source gets longer while it is read. Only the three
    // elements held at the start may be copied; a walk to the moving end would not finish.
    c.AppendAll(c);
    if (c.Traits().ordered) {
        EXPECT_EQ(c.Contents(), (Keys{1, 1, 2, 2, 3, 3}));
    } else {
        EXPECT_EQ(c.Contents(), (Keys{1, 2, 3, 1, 2, 3}));
    }
    EXPECT_EQ(c.CurrentRef(), 3u);
    // Six elements put the last index at 5. For an ordered list this also says that the second 3
    // is placed behind the 3 that was already there.
    EXPECT_EQ(c.CurrentIndex(), 5);

    std::unique_ptr<Probe> empty = c.NewLike();
    // With no elements there is nothing to copy, and the call must not create any.
    empty->AppendAll(*empty);
    EXPECT_TRUE(empty->IsEmpty());
}

// --- Capacity --------------------------------------------------------------------------

void CheckCapacityOperationsFollowTheLevel(Probe& c)
{
    const Behaviour traits = c.Traits();
    c.Fill({1, 2, 3});
    switch (traits.level) {
    case Level::kLinked:
        EXPECT_FALSE(c.IsFull());
        EXPECT_TRUE(c.CanGrow());
        // With nodes there is no capacity to set, so the call is refused, and Size answers the
        // same number as Count.
        EXPECT_FALSE(c.SetCapacity(10));
        EXPECT_EQ(c.Size(), c.Count());
        break;
    case Level::kGrowable: {
        EXPECT_TRUE(c.CanGrow());
        EXPECT_FALSE(c.IsFull());
        EXPECT_GE(c.Size(), c.Count());
        const uint32_t size = c.Size();
        // Asking for the capacity the array already has changes nothing and answers false. Five
        // more reallocates and must keep the elements.
        EXPECT_FALSE(c.SetCapacity(size));
        EXPECT_TRUE(c.SetCapacity(size + 5));
        EXPECT_EQ(c.Size(), size + 5);
        EXPECT_EQ(c.Contents(), (Keys{1, 2, 3}));
        // Filling to the capacity does not make it full: it grows on.
        while (c.Count() < c.Size()) {
            ASSERT_TRUE(c.AddTail(9));
        }
        EXPECT_FALSE(c.IsFull());
        ASSERT_TRUE(c.AddTail(9));
        EXPECT_GT(c.Size(), size + 5);
        break;
    }
    case Level::kBounded:
        EXPECT_FALSE(c.CanGrow());
        EXPECT_FALSE(c.IsFull());
        EXPECT_EQ(c.Size(), traits.capacity);
        if (traits.setsCapacity) {
            // An Array that never grows by itself still takes a capacity it is given.
            EXPECT_TRUE(c.SetCapacity(traits.capacity + 5));
            EXPECT_EQ(c.Size(), traits.capacity + 5);
            // Going below the count drops elements from the tail: of {1, 2, 3} the first two stay.
            // With a capacity of 2 and two elements the array is then full.
            EXPECT_TRUE(c.SetCapacity(2));
            EXPECT_EQ(c.Contents(), (Keys{1, 2}));
            EXPECT_TRUE(c.IsFull());
        } else {
            EXPECT_FALSE(c.SetCapacity(traits.capacity + 5));
            EXPECT_EQ(c.Size(), traits.capacity);
        }
        break;
    }
}

void CheckFullContainers(Probe& c)
{
    const Behaviour traits = c.Traits();
    if (traits.level == Level::kBounded) {
        // An array that cannot grow refuses every insertion once full, without losing
        // an element.
        Keys keys;
        for (Key k = 1; k <= traits.capacity; ++k) {
            keys.push_back(k);
        }
        c.Fill(keys);
        EXPECT_TRUE(c.IsFull());
        // The cursor is set away from both ends, so a refused insertion that moved it would be
        // noticed in the last assertion of this group.
        c.ToIndex(2);
        EXPECT_FALSE(c.AddTail(20));
        EXPECT_FALSE(c.AddHead(20));
        EXPECT_FALSE(c.InsertAt(0, 20));
        EXPECT_FALSE(c.InsertAfterCurrent(20));
        EXPECT_FALSE(c.InsertBeforeCurrent(20));
        EXPECT_EQ(c.Contents(), keys);
        EXPECT_EQ(c.CurrentIndex(), 2);

        // Appending stops at the first element that does not fit; the others stay.
        ASSERT_TRUE(c.RemoveLast());
        ASSERT_TRUE(c.RemoveLast());
        std::unique_ptr<Probe> other = c.NewLike();
        other->Fill({30, 31, 32});
        c.AppendAll(*other);
        EXPECT_EQ(c.Count(), traits.capacity);
        EXPECT_EQ(c.LastRef(), 31u);
    } else {
        // The other levels take every element.
        for (Key k = 1; k <= 40; ++k) {
            ASSERT_TRUE(c.AddTail(k));
        }
        EXPECT_FALSE(c.IsFull());
        EXPECT_EQ(c.Count(), 40u);
        EXPECT_EQ(c.At(0), 1u);
        EXPECT_EQ(c.At(39), 40u);
    }
}

// --- Order -----------------------------------------------------------------------------

void CheckSortOrdersInPlaceBothWays(Probe& c)
{
    const Behaviour traits = c.Traits();
    if (traits.ordered) {
        // Always in order: Sort has nothing to do.
        c.Fill({1, 2, 2, 5});
        // Even a request for descending order must leave an ordered list as it is, so it is still
        // sorted ascending and not descending. The repeated 2 must be kept as well.
        c.Sort(true);
        EXPECT_EQ(c.Contents(), (Keys{1, 2, 2, 5}));
        EXPECT_TRUE(c.IsSorted(false));
        EXPECT_FALSE(c.IsSorted(true));
        return;
    }
    Keys up = {1, 2, 2, 3, 4, 5};
    Keys down(up.rbegin(), up.rend());
    // For a container with reversed order, ascending means the highest key first: Sort(false) then
    // has to give {5, 4, 3, 2, 2, 1}.
    if (traits.reverseOrder) {
        std::swap(up, down);
    }
    // Rises from 3 to 5 and falls to 2, so it is sorted in neither direction whichever way the
    // container orders its elements. The repeated 2 shows that sorting loses no equal element.
    c.Fill({3, 5, 2, 1, 4, 2});
    EXPECT_FALSE(c.IsSorted(false));
    EXPECT_FALSE(c.IsSorted(true));
    c.Sort(false);
    EXPECT_EQ(c.Contents(), up);
    EXPECT_TRUE(c.IsSorted(false));
    EXPECT_FALSE(c.IsSorted(true));
    c.Sort(true);
    EXPECT_EQ(c.Contents(), down);
    EXPECT_TRUE(c.IsSorted(true));
    EXPECT_EQ(c.Count(), 6u);
}

void CheckSingleAndEqualElementsAreSortedBothWays(Probe& c)
{
    c.Fill({2});
    EXPECT_TRUE(c.IsSorted(false));
    EXPECT_TRUE(c.IsSorted(true));
    // Adds to the element already there, which is why three 2s are expected below. Equal
    // neighbours are in order in both directions, so neither sort changes anything.
    c.Fill({2, 2});
    c.Sort(false);
    c.Sort(true);
    EXPECT_EQ(c.Contents(), (Keys{2, 2, 2}));
    EXPECT_TRUE(c.IsSorted(false));
    EXPECT_TRUE(c.IsSorted(true));
}

void CheckSwapExchangesElementsAndPositionsStay(Probe& c)
{
    c.Fill({1, 2, 3});
    c.ToFirst();
    const Position first = c.FirstPosition();
    const Position last = c.LastPosition();
    c.Swap(first, last);
    // Exchanging a position with itself must leave its element alone.
    c.Swap(first, first);
    if (c.Traits().ordered) {
        EXPECT_EQ(c.Contents(), (Keys{1, 2, 3})) << "an ordered list does not swap";
        return;
    }
    EXPECT_EQ(c.Contents(), (Keys{3, 2, 1}));
    // The position taken before the swap is still the first one but now leads to key 3: the
    // elements change places and the positions do not. The cursor belongs to the position, so it
    // now reads 3 as well.
    EXPECT_EQ(c.RefAtPosition(first), 3u);
    EXPECT_EQ(c.FirstPosition(), first);
    EXPECT_EQ(c.LastPosition(), last);
    EXPECT_EQ(c.CurrentPosition(), first) << "the cursor stays on its place";
    EXPECT_EQ(c.CurrentRef(), 3u);
}

// --- The typed suite ------------------------------------------------------------------------

template <typename Tr>
class SequenceConformanceTest : public testing::Test {
protected:
    // googletest builds a new fixture object for every test, so each check receives an empty
    // container that no other test has touched.
    ProbeOf<Tr> fProbe;
};

using Containers = testing::Types<
    WordTraits<List<uint32_t>>, WordTraits<List<StoredWord>>, WordTraits<IdList>,
    SortedWordTraits<SortedIdList>, SortedWordTraits<SortedWordList>, HandleTraits<HandleList<Item>>,
    SortedHandleTraits<SortedHandleList<Item>>, RecordTraits<IdFlagRecordList>,
    RecordTraits<IdTimeRecordList>, RecordTraits<IdValueRecordList>, FixedArrayTraits, InlineArrayTraits,
    NonGrowingArrayTraits, AutoGrowthArrayTraits, StepGrowthArrayTraits, WordArrayTraits, ArrayListTraits,
    ObjectListArrayTraits>;

class ContainerNames {
public:
    template <typename Tr>
    static std::string GetName(int)
    {
        using C = typename Tr::Container;
        // The lists are told apart by their container type, since each container here stands in
        // one traits class. The arrays below are compared by traits, because three of them wrap
        // the same Array<uint32_t>.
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
        } else if constexpr (std::is_same_v<C, IdValueRecordList>) {
            return "IdValueRecordList";
        } else if constexpr (std::is_same_v<Tr, FixedArrayTraits>) {
            return "FixedArray";
        } else if constexpr (std::is_same_v<Tr, InlineArrayTraits>) {
            return "InlineArray";
        } else if constexpr (std::is_same_v<Tr, NonGrowingArrayTraits>) {
            return "ArrayThatCannotGrow";
        } else if constexpr (std::is_same_v<Tr, AutoGrowthArrayTraits>) {
            return "ArrayAutoGrowth";
        } else if constexpr (std::is_same_v<Tr, StepGrowthArrayTraits>) {
            return "ArrayStepGrowth";
        } else if constexpr (std::is_same_v<Tr, WordArrayTraits>) {
            return "WordArray";
        } else if constexpr (std::is_same_v<Tr, ArrayListTraits>) {
            return "ArrayList";
        } else {
            // Takes whatever matched no branch above, so a new entry in Containers needs its own
            // branch to be reported under its own name.
            return "ObjectListArray";
        }
    }
};

// Must come before the TYPED_TESTs that use the suite. Each of them is then run once for every
// type in Containers, under a name such as SequenceConformanceTest/IdList.
TYPED_TEST_SUITE(SequenceConformanceTest, Containers, ContainerNames);

// The fixture is a template, so fProbe is a member of a dependent base and is found only through
// this->. The probe converts to Probe& in the call, which is where the type-specific code ends.
TYPED_TEST(SequenceConformanceTest, EmptyContainerHasNothingToGive) { CheckEmptyContainer(this->fProbe); }
TYPED_TEST(SequenceConformanceTest, AddTailMakesEachNewElementCurrent)
{
    CheckAddTailMakesEachNewElementCurrent(this->fProbe);
}
TYPED_TEST(SequenceConformanceTest, EveryInsertionPlacesItsElementAndMakesItCurrent)
{
    CheckEveryInsertionPlacesItsElementAndMakesItCurrent(this->fProbe);
}
TYPED_TEST(SequenceConformanceTest, InsertAfterCurrentWhileWalkingGoesBehindTheCurrentEntry)
{
    CheckInsertAfterCurrentWhileWalking(this->fProbe);
}
TYPED_TEST(SequenceConformanceTest, InsertionAtAMissingCursor)
{
    CheckInsertionAtAMissingCursor(this->fProbe);
}
TYPED_TEST(SequenceConformanceTest, InsertionAtTheCursorOfAnEmptyContainer)
{
    CheckInsertionAtTheCursorOfAnEmptyContainer(this->fProbe);
}
TYPED_TEST(SequenceConformanceTest, RemovalKeepsTheCursorOnItsElementOrClearsIt)
{
    CheckRemovalKeepsTheCursorOnItsElementOrClearsIt(this->fProbe);
}
TYPED_TEST(SequenceConformanceTest, RemoveCurrentMoveNextAndPreviousLandOnTheNeighbour)
{
    CheckRemoveCurrentMoveNextAndPrevious(this->fProbe);
}
TYPED_TEST(SequenceConformanceTest, RemoveAtPositionAnswersTheFollower)
{
    CheckRemoveAtPositionAnswersTheFollower(this->fProbe);
}
TYPED_TEST(SequenceConformanceTest, RemoveAllEmpties) { CheckRemoveAllEmpties(this->fProbe); }
TYPED_TEST(SequenceConformanceTest, PositionsWalkBothWaysWithoutMovingTheCursor)
{
    CheckPositionsWalkBothWaysWithoutMovingTheCursor(this->fProbe);
}
TYPED_TEST(SequenceConformanceTest, CursorStepsOffEitherEndToNone)
{
    CheckCursorStepsOffEitherEndToNone(this->fProbe);
}
TYPED_TEST(SequenceConformanceTest, NamedReadsMoveTheCursorAsTheirNamesSay)
{
    CheckNamedReadsMoveTheCursor(this->fProbe);
}
TYPED_TEST(SequenceConformanceTest, IndexOperatorMovesTheCursorAndAtDoesNot)
{
    CheckIndexOperatorMovesTheCursorAndAtDoesNot(this->fProbe);
}
TYPED_TEST(SequenceConformanceTest, IndexOperatorPastTheCount)
{
    CheckIndexOperatorPastTheCount(this->fProbe);
}
TYPED_TEST(SequenceConformanceTest, PostfixStepsAnswerTheElementThatWasCurrent)
{
    CheckPostfixStepsAnswerTheElementThatWasCurrent(this->fProbe);
}
TYPED_TEST(SequenceConformanceTest, SearchFindsTheFirstMatchWithoutMovingTheCursor)
{
    CheckSearchFindsTheFirstMatch(this->fProbe);
}
TYPED_TEST(SequenceConformanceTest, RemoveAndRemoveEvery) { CheckRemoveAndRemoveEvery(this->fProbe); }
// Here the fixture's own container stays empty; the check uses it to make the pairs it compares.
TYPED_TEST(SequenceConformanceTest, EqualsComparesCountsAndElementsInStep)
{
    CheckEqualsComparesCountsAndElementsInStep(this->fProbe);
}
TYPED_TEST(SequenceConformanceTest, AssignReplacesAndAssignToItselfChangesNothing)
{
    CheckAssign(this->fProbe);
}
TYPED_TEST(SequenceConformanceTest, AppendAllAddsAtTheTailAndEndsOnTheLast) { CheckAppendAll(this->fProbe); }
TYPED_TEST(SequenceConformanceTest, AppendAllOfItselfCopiesWhatItHeldOnce)
{
    CheckAppendAllOfItselfCopiesWhatItHeldOnce(this->fProbe);
}
TYPED_TEST(SequenceConformanceTest, CapacityOperationsFollowTheLevel)
{
    CheckCapacityOperationsFollowTheLevel(this->fProbe);
}
// The container's Behaviour decides inside the check which half runs, refusal at the capacity or
// growth past it, so the test body is the same for every type.
TYPED_TEST(SequenceConformanceTest, FullContainersRefuseOnlyWhenTheyCannotGrow)
{
    CheckFullContainers(this->fProbe);
}
TYPED_TEST(SequenceConformanceTest, SortOrdersInPlaceBothWays)
{
    CheckSortOrdersInPlaceBothWays(this->fProbe);
}
TYPED_TEST(SequenceConformanceTest, SingleAndEqualElementsAreSortedBothWays)
{
    CheckSingleAndEqualElementsAreSortedBothWays(this->fProbe);
}
TYPED_TEST(SequenceConformanceTest, SwapExchangesElementsAndPositionsStay)
{
    CheckSwapExchangesElementsAndPositionsStay(this->fProbe);
}

}  // namespace
