/*
 * Turns a parsed title description into objects in their stores, in two stages. Planning resolves
 * each class, field and label to an id, a row or an index, and tries the values on throwaway
 * objects, so that faults in the description show before a store is touched. Adding then walks the
 * plan twice: first it makes the objects and gets their ids, then it fills in the lists and the
 * fields that hold ids. Labels are carried as indices into the description's object order, which
 * is also the order of the plan and of the answered ids, so these must stay in step.
 */
#include "tools/make-test-title-src/TestTitleWriter.h"

#include <cstring>
#include <limits>
#include <map>
#include <set>

#include "core/ObjectRef.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/objects/Persist.h"
#include "objectdb/store/ObjectStore.h"

namespace {

// The registered class of that name with a record description, or 0.
int32_t DescribedClassNamed(const std::string& name) {
    // A class needs a factory as well as a record shape, because planning and adding both make
    // objects with the one and set fields through the other. If two classes shared a name, the
    // lower id would win.
    for (int32_t id = CNeoMetaClass::kFirstClassId; id <= CNeoMetaClass::kLastClassId; ++id) {
        const CNeoMetaClass* meta = CNeoMetaClass::FromClassId(id);
        if (meta != nullptr && meta->fFactory != nullptr && name == meta->Name() && RecordShapeFor(id) != nullptr) {
            return id;
        }
    }
    return 0;
}

// The kinds not named here, among them kLong, kValue and kCustom, count as 32 bits wide.
int Bits(const FieldInfo& field) {
    if (field.fKind == FieldKind::kByte) return 8;
    if (field.fKind == FieldKind::kShort) return 16;
    return 32;
}

// Whether value fits a number row's width and sign; the numbers of values
// and of the class's own rows are 32 bits of either sign.
bool Fits(const FieldInfo& field, int64_t value) {
    // For a byte, half is 128: signed rows take -128 to 127, unsigned ones 0 to 255. Values and
    // the class's own rows take -2147483648 to 4294967295. The sums are done in 64 bits, so 2 *
    // half doesn't overflow at 32 bits.
    const int64_t half = int64_t{1} << (Bits(field) - 1);
    if (field.fKind == FieldKind::kValue || field.fKind == FieldKind::kCustom) return value >= -half && value < 2 * half;
    if (field.fSigned) return value >= -half && value < half;
    return value >= 0 && value < 2 * half;
}

// Reads pairs of hexadecimal digits after an optional 0x. Blanks are skipped wherever they stand,
// even inside a pair, and empty text gives no bytes and succeeds. On false, bytes may hold the
// pairs read so far.
bool HexBytes(std::string_view text, std::string& bytes) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    bytes.clear();
    // The first digit of an unfinished pair, or -1 between pairs.
    int high = -1;
    for (const char c : text) {
        if (c == ' ' || c == '\t') continue;
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return false;
        if (high < 0) {
            high = digit;
        } else {
            // The pair "1F" gives 1 * 16 + 15 = 31.
            bytes += static_cast<char>(high * 16 + digit);
            high = -1;
        }
    }
    // A digit left without its partner makes the text invalid, so "1F 2" is refused.
    return high < 0;
}

// Checks one described object at a time and fills its planned form. It keeps references to the
// description and the error text, so both must outlive it.
class Planner {
public:
    Planner(const TitleDescription& description, std::string& error) : fDescription(description), fError(error) {
        // All labels are collected before any field is looked at, so a field may name an object
        // that comes later in the file.
        for (size_t i = 0; i < description.fObjects.size(); ++i) fLabels[description.fObjects[i].fLabel] = i;
    }

    // Stops at the object's first fault with the error set, and planned is then only partly
    // filled.
    bool Object(const DescribedObject& described, PlannedObject& planned) {
        planned.fLine = described.fLine;
        planned.fClassName = described.fClassName;
        planned.fLabel = described.fLabel;
        planned.fClassId = DescribedClassNamed(described.fClassName);
        if (planned.fClassId == 0) {
            return Fail(described.fLine, "unknown class " + described.fClassName + " (no registered class of that "
                                         "name has a record description)");
        }
        planned.fShape = RecordShapeFor(planned.fClassId);
        // A value the class can't take is found on an object of its own, made
        // only for the trial.
        ObjectRef<CNeoPersist> trial(CNeoMetaClass::FromClassId(planned.fClassId)->fFactory(), kAdoptRef);
        for (const DescribedField& field : described.fFields) {
            // fID is no row of the record, so it is taken before the field lookup and leaves no
            // PlannedField. Zero is refused because fFixedId 0 means that the store gives the id.
            if (field.fName == "fID") {
                int64_t id = 0;
                if (!ParseDescribedNumber(field.fValue, id) || id <= 0 || id > std::numeric_limits<int32_t>::max()) {
                    return Fail(field.fLine, "fID takes an id from 1 to 2147483647, not '" + field.fValue + "'");
                }
                planned.fFixedId = static_cast<int32_t>(id);
                continue;
            }
            // The reference points into the vector and holds only until the next emplace_back, so
            // nothing may be appended while out is in use.
            PlannedField& out = planned.fFields.emplace_back();
            if (!Field(planned, field, out)) return false;
            // Fields with labels are tried here with placeholders, since no id is known yet. Lists
            // have no value to set, and their objects are first offered in AddTitleObjects.
            if (!out.fIsList && (trial.IsNull() || !planned.fShape->SetField(*trial.Get(), out.fField, out.fValue))) {
                return Fail(field.fLine, FieldName(planned, out) + " does not take '" + field.fValue + "'");
            }
        }
        return true;
    }

private:
    // Answers false so that a check can report and leave in one return statement.
    bool Fail(int line, const std::string& what) {
        fError = DescriptionError(fDescription.fFileName, line, what);
        return false;
    }

    static std::string FieldName(const PlannedObject& object, const PlannedField& field) {
        return std::string(object.fShape->Fields()[field.fField].fName) + " of " + object.fClassName;
    }

    // A number, or the label of an object (its id, known once it is added).
    bool NumberOrLabel(const std::string& token, int line, const std::string& what, int64_t& number,
                       int32_t& label) {
        // A label of -1 tells the caller that a number was read. With a label, number keeps what
        // the caller put there. The two can't be confused, since a label starts with a letter or
        // an underscore.
        label = -1;
        if (ParseDescribedNumber(token, number)) return true;
        if (!IsDescribedLabel(token)) return Fail(line, what + " takes numbers or labels, not '" + token + "'");
        return Label(token, line, label);
    }

    // Answers the object's position in the description, not its id.
    bool Label(const std::string& token, int line, int32_t& label) {
        const auto found = fLabels.find(token);
        if (found == fLabels.end()) return Fail(line, "no object is labelled " + token);
        label = static_cast<int32_t>(found->second);
        return true;
    }

    // Hexadecimal runs with <label>s between them, each label 4 bytes.
    bool Bytes(const DescribedField& field, const std::string& what, PlannedField& out) {
        // "01 02 <door> FF" becomes 01 02 00 00 00 00 FF, with door noted at offset 2.
        // AddTitleObjects later writes the id over the four zeros.
        std::string_view rest = field.fValue;
        out.fValue.fText.clear();
        while (!rest.empty()) {
            const size_t open = rest.find('<');
            std::string bytes;
            // Without a '<', open is npos and substr takes all the rest. Each run between labels
            // is read by itself, so a pair of digits can't be split by a label.
            if (!HexBytes(rest.substr(0, open), bytes)) {
                return Fail(field.fLine, what + " takes bytes in hexadecimal, not '" + field.fValue + "'");
            }
            out.fValue.fText += bytes;
            if (open == std::string_view::npos) break;
            const size_t close = rest.find('>', open);
            if (close == std::string_view::npos) return Fail(field.fLine, what + ": a <label> ends with '>'");
            std::string name(rest.substr(open + 1, close - open - 1));
            bool lowFirst = false;
            if (const size_t colon = name.find(':'); colon != std::string::npos) {
                if (name.substr(colon) != ":le") {
                    return Fail(field.fLine, what + ": a <label> is high byte first, or <label:le> low byte first, "
                                                    "not <" + name + ">");
                }
                name.resize(colon);
                lowFirst = true;
            }
            int32_t label = -1;
            if (!Label(name, field.fLine, label)) return false;
            // The offset is taken before the four bytes are appended, so it points at the first of
            // them.
            out.fBytesLabels.push_back({out.fValue.fText.size(), static_cast<size_t>(label), lowFirst});
            out.fValue.fText.append(4, '\0');
            rest.remove_prefix(close + 1);
        }
        return true;
    }

    // Finds the field's row by name and reads the text by the row's kind. Label references are
    // noted beside the value, to be resolved once the ids exist.
    bool Field(const PlannedObject& object, const DescribedField& field, PlannedField& out) {
        out.fLine = field.fLine;
        const int32_t row = object.fShape->FieldIndex(field.fName);
        if (row < 0) return Fail(field.fLine, "unknown field " + field.fName + " of " + object.fClassName);
        out.fField = static_cast<size_t>(row);
        const FieldInfo& info = object.fShape->Fields()[out.fField];
        const std::string what = FieldName(object, out);
        switch (info.fKind) {
            case FieldKind::kText:
                out.fValue.fText = field.fValue;
                return true;
            case FieldKind::kBlob:
                return Bytes(field, what, out);
            case FieldKind::kIdList:
                out.fIsList = true;
                // An empty value gives an empty list. An empty item, as in "a,,b", is refused
                // because it is no label.
                for (const std::string& item : SplitDescribedList(field.fValue)) {
                    if (!IsDescribedLabel(item)) return Fail(field.fLine, what + " takes labels, not '" + item + "'");
                    int32_t label = -1;
                    if (!Label(item, field.fLine, label)) return false;
                    out.fListObjects.push_back(static_cast<size_t>(label));
                }
                return true;
            case FieldKind::kByte:
            case FieldKind::kShort:
            case FieldKind::kLong: {
                if (!NumberOrLabel(field.fValue, field.fLine, what, out.fValue.fNumber, out.fNumberLabel)) return false;
                // With a label this sees only the placeholder. The real id is checked against the
                // width in AddTitleObjects.
                if (!Fits(info, out.fValue.fNumber)) {
                    return Fail(field.fLine, field.fValue + " does not fit " + what + " (" +
                                                 std::to_string(Bits(info)) +
                                                 (info.fSigned ? " bits, signed)" : " bits, unsigned)"));
                }
                return true;
            }
            case FieldKind::kValue:
            case FieldKind::kCustom: {
                // Points, rectangles and the like: their numbers; one number
                // (a date) is also the value's number.
                const std::vector<std::string> items = SplitDescribedList(field.fValue);
                for (size_t i = 0; i < items.size(); ++i) {
                    int64_t number = 0;
                    int32_t label = -1;
                    if (!NumberOrLabel(items[i], field.fLine, what, number, label)) return false;
                    if (!Fits(info, number)) return Fail(field.fLine, items[i] + " does not fit " + what);
                    if (label >= 0) out.fNumbersLabels.emplace_back(i, static_cast<size_t>(label));
                    // Fits lets through numbers up to 4294967295, and the cast keeps their 32
                    // bits: 4294967295 is stored as -1 here, while fNumber keeps the full number.
                    out.fValue.fNumbers.push_back(static_cast<int32_t>(number));
                    if (i == 0) {
                        out.fValue.fNumber = number;
                        out.fNumberLabel = label;
                    }
                }
                // Only a lone item stands for the whole value. In "door, 5" the id of door goes
                // into slot 0 through fNumbersLabels, and fNumber gets no id.
                if (items.size() != 1) out.fNumberLabel = -1;
                return true;
            }
        }
        return Fail(field.fLine, what + " can't be described");
    }

    const TitleDescription& fDescription;
    std::string& fError;
    std::map<std::string, size_t> fLabels;
};

}  // namespace

bool PlanTitle(const TitleDescription& description, TitlePlan& plan, std::string& error) {
    // Anything left from an earlier plan is dropped. After a failure the plan ends with the object
    // at fault, so it must not be passed on to AddTitleObjects.
    plan = TitlePlan{};
    plan.fFileName = description.fFileName;
    Planner planner(description, error);
    for (const DescribedObject& described : description.fObjects) {
        if (!planner.Object(described, plan.fObjects.emplace_back())) return false;
    }
    return true;
}

// The first pass makes, numbers and adds the objects, and the second resolves labels and lists. On
// false, objects already added stay in their stores, and ids holds those numbered so far.
bool AddTitleObjects(const TitlePlan& plan, const std::function<CNeoObjectStore&(int32_t classId)>& storeFor,
                     std::vector<int32_t>& ids, std::string& error, const std::function<void(CNeoPersist&)>& finish) {
    std::vector<ObjectRef<CNeoPersist>> objects;
    ids.clear();
    // The stores start empty: an id is taken only when the plan gave it out,
    // and the labels of the objects that hold them, by store.
    std::map<const CNeoObjectStore*, std::map<int32_t, std::string>> taken;
    // The fixed ids, by store: an object numbered by the store skips them, so
    // that a fixed id given after it is still free.
    std::map<const CNeoObjectStore*, std::set<int32_t>> fixed;
    for (const PlannedObject& planned : plan.fObjects) {
        // The whole plan is searched first, since an object without a fixed id may come before the
        // one that claims the number.
        if (planned.fFixedId != 0) fixed[&storeFor(planned.fClassId)].insert(planned.fFixedId);
    }
    for (const PlannedObject& planned : plan.fObjects) {
        ObjectRef<CNeoPersist> object(CNeoMetaClass::FromClassId(planned.fClassId)->fFactory(), kAdoptRef);
        for (const PlannedField& field : planned.fFields) {
            // Plain values get their final state here. Fields with labels hold placeholders until
            // the second pass, and lists wait until all their objects exist.
            if (!field.fIsList) planned.fShape->SetField(*object.Get(), field.fField, field.fValue);
        }
        CNeoObjectStore& store = storeFor(planned.fClassId);
        std::map<int32_t, std::string>& held = taken[&store];
        if (planned.fFixedId != 0) {
            if (const auto owner = held.find(planned.fFixedId); owner != held.end()) {
                error = DescriptionError(plan.fFileName, planned.fLine,
                                         "the id " + std::to_string(planned.fFixedId) + " of " + planned.fLabel +
                                             " is taken by " + owner->second);
                return false;
            }
            // Asking for no ids answers the next one without giving it out. An
            // id below it that nothing holds is one the store started above.
            const int32_t next = store.NewIDs(0);
            // Uses up the ids through the fixed one, so that the store goes on after it. With next
            // 256 and a fixed id of 300, NewIDs(45) gives out 256 to 300 and the next is 301. A
            // fixed id below next uses up none.
            if (planned.fFixedId >= next) store.NewIDs(planned.fFixedId - next + 1);
            object->fID = planned.fFixedId;
        } else {
            // With 256 and 257 fixed and 256 next, two ids are passed over and the object gets
            // 258. The object that fixed 256 may follow later: its id is then below next, but held
            // doesn't list it, so it is still free.
            const std::set<int32_t>& skipped = fixed[&store];
            while (skipped.count(store.NewIDs(0)) != 0) store.NewIDs(1);
        }
        store.AddObject(object.Get(), 1, 0);
        // Read back after AddObject, because an object without a fixed id has its number only
        // then.
        ids.push_back(object->fID);
        held.emplace(object->fID, planned.fLabel);
        objects.push_back(std::move(object));
    }
    // Every id is known from here on, so labels resolve forwards and backwards, and an object may
    // also name itself.
    for (size_t o = 0; o < plan.fObjects.size(); ++o) {
        const PlannedObject& planned = plan.fObjects[o];
        CNeoPersist& object = *objects[o].Get();
        for (const PlannedField& field : planned.fFields) {
            if (field.fIsList) {
                ObjectRefListBase* list = planned.fShape->ListOf(object, field.fField);
                for (const size_t element : field.fListObjects) {
                    // A row without a list counts as a refusal too.
                    if (list == nullptr || !list->AddObject(objects[element].Get())) {
                        error = DescriptionError(plan.fFileName, field.fLine,
                                                 "the list of " + planned.fLabel + " refused " +
                                                     plan.fObjects[element].fLabel);
                        return false;
                    }
                }
                // The list was changed directly and not through SetField, so the object is marked
                // modified here.
                object.ApplyStateEvent(CNeoPersist::kEventModified);
                continue;
            }
            // Fields without labels were finished in the first pass.
            if (field.fNumberLabel < 0 && field.fNumbersLabels.empty() && field.fBytesLabels.empty()) continue;
            // The plan is const, so the ids are put into a copy of the value.
            FieldValue value = field.fValue;
            for (const PlannedBytesLabel& at : field.fBytesLabels) {
                const auto id = static_cast<uint32_t>(ids[at.fObject]);
                for (size_t b = 0; b < 4; ++b) {
                    // The id 258 is written as 00 00 01 02 with the high byte first, and as 02 01
                    // 00 00 with the low byte first.
                    const size_t shift = at.fLowFirst ? 8 * b : 24 - 8 * b;
                    value.fText[at.fOffset + b] = static_cast<char>(id >> shift);
                }
            }
            if (field.fNumberLabel >= 0) value.fNumber = ids[static_cast<size_t>(field.fNumberLabel)];
            // A lone label in a kValue or kCustom field is noted in both places, so its id goes
            // into fNumber and into slot 0.
            for (const auto& [slot, label] : field.fNumbersLabels) value.fNumbers[slot] = ids[label];
            const FieldInfo& info = planned.fShape->Fields()[field.fField];
            // Planning couldn't check this, as the id was unknown. An id of 256, for example,
            // doesn't fit a byte.
            if (field.fNumberLabel >= 0 && !Fits(info, value.fNumber)) {
                error = DescriptionError(plan.fFileName, field.fLine,
                                         "the id " + std::to_string(value.fNumber) + " does not fit " + info.fName +
                                             " of " + planned.fClassName);
                return false;
            }
            planned.fShape->SetField(object, field.fField, value);
        }
        // Runs within the second pass, so objects later in the plan may still have placeholders
        // and unfilled lists when finish sees this one.
        if (finish) finish(object);
    }
    return true;
}
