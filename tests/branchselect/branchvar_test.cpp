// The child record of a branching: its two forms, the refusals of each, and copies that own their
// lists.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "branchselect/branch.h"
#include "mip/indexstatstestpeer.h"

namespace tvo {
namespace {

// The pointers are borrowed from the record's own arrays and may be read only while that record
// lives and keeps its list. The -1 and the nulls show up if the call leaves an output unset.
struct ListView {
    int n = -1;
    const int* var = nullptr;
    const double* x = nullptr;
    const char* oldKey = nullptr;
    const double* oldLo = nullptr;
    const double* oldUp = nullptr;
    const char* newKey = nullptr;
    const double* newLo = nullptr;
    const double* newUp = nullptr;
};

ListView View(const BranchVar& b) {
    ListView v;
    b.GetBranchList(v.n, &v.var, &v.x, &v.oldKey, &v.oldLo, &v.oldUp, &v.newKey, &v.newLo, &v.newUp);
    return v;
}

// A two-entry clique child: items 4 and 7 fixed to 0.
void SetTwoFixings(BranchVar& b, int firstVar = 4) {
    // These arrays end with this function, so the checks made after it returns hold only if
    // SetBranchList copied them. The first variable is a parameter so that two lists can be told
    // apart.
    const int var[] = {firstVar, 7};
    const double x[] = {0.5, 0.25}, oldLo[] = {0, 0}, oldUp[] = {1, 1}, newLo[] = {0, 0}, newUp[] = {0, 0};
    const char oldKey[] = {TvoBndRa, TvoBndRa}, newKey[] = {TvoBndFx, TvoBndFx};
    b.SetBranchList(2, var, x, oldKey, oldLo, oldUp, newKey, newLo, newUp);
}

void ExpectTwoFixings(const BranchVar& b, int firstVar = 4) {
    ASSERT_TRUE(b.HasBranchList());
    const ListView v = View(b);
    // The length has to be asserted before the entries are indexed; a fatal failure leaves this
    // helper but not the test that called it.
    ASSERT_EQ(v.n, 2);
    EXPECT_EQ(v.var[0], firstVar);
    EXPECT_EQ(v.var[1], 7);
    EXPECT_EQ(v.x[1], 0.25);
    EXPECT_EQ(v.oldKey[0], TvoBndRa);
    EXPECT_EQ(v.oldUp[1], 1);
    EXPECT_EQ(v.newKey[1], TvoBndFx);
    EXPECT_EQ(v.newUp[0], 0);
}

// The readers a list child refuses, since its keys and bounds are held per entry. GetVar, GetX,
// GetChildBound and IsDown are left out because they stay readable in both forms.
const std::vector<std::pair<const char*, std::function<void(const BranchVar&)>>>& KeyAndBoundReaders() {
    static const std::vector<std::pair<const char*, std::function<void(const BranchVar&)>>> readers = {
        {"GetOldKey", [](const BranchVar& b) { b.GetOldKey(); }},
        {"GetOldLo", [](const BranchVar& b) { b.GetOldLo(); }},
        {"GetOldUp", [](const BranchVar& b) { b.GetOldUp(); }},
        {"GetNewKey", [](const BranchVar& b) { b.GetNewKey(); }},
        {"GetNewLo", [](const BranchVar& b) { b.GetNewLo(); }},
        {"GetNewUp", [](const BranchVar& b) { b.GetNewUp(); }},
    };
    return readers;
}

TEST(BranchVar, DefaultIsASingleChildOnNoItem) {
    const BranchVar b;
    EXPECT_FALSE(b.HasBranchList());
    EXPECT_EQ(b.GetVar(), -1);
    EXPECT_EQ(b.GetX(), 0);
    EXPECT_EQ(b.GetOldKey(), TvoBndFr);
    EXPECT_EQ(b.GetNewKey(), TvoBndFr);
    EXPECT_EQ(b.GetOldLo(), 0);
    EXPECT_EQ(b.GetNewUp(), 0);
    EXPECT_EQ(b.GetChildBound(), 0);
    EXPECT_FALSE(b.IsDown());
    // The refusal works both ways: a single child has no list to hand out, so asking for one
    // raises the same code as reading a single key from a list child.
    EXPECT_EQ(StatsCodeOf([&] { View(b); }), TvoRetPosBug);
}

TEST(BranchVar, SingleChildKeepsItsTenFields) {
    BranchVar b;
    // Branching on 2.5 in the range 0 to 10: the down child keeps 0 to 2 and carries its own bound
    // of -3.5.
    b.SetInfo(5, 2.5, TvoBndRa, 0, 10, TvoBndRa, 0, 2, -3.5, true);
    EXPECT_EQ(b.GetVar(), 5);
    EXPECT_EQ(b.GetX(), 2.5);
    EXPECT_EQ(b.GetOldKey(), TvoBndRa);
    EXPECT_EQ(b.GetOldLo(), 0);
    EXPECT_EQ(b.GetOldUp(), 10);
    EXPECT_EQ(b.GetNewKey(), TvoBndRa);
    EXPECT_EQ(b.GetNewLo(), 0);
    EXPECT_EQ(b.GetNewUp(), 2);
    EXPECT_EQ(b.GetChildBound(), -3.5);
    EXPECT_TRUE(b.IsDown());
    b.SetInfo(6, 1, TvoBndLo, 1, 0, TvoBndFx, 1, 1, 0, false);  // a single child may be set again
    EXPECT_EQ(b.GetVar(), 6);
    EXPECT_EQ(b.GetNewKey(), TvoBndFx);
}

TEST(BranchVar, ListChildRefusesTheSingleChildFields) {
    BranchVar b;
    // SetInfo has to come before the list, because it is refused afterwards. Its variable, value,
    // child bound and direction outlive the change of form, as the last four checks show.
    b.SetInfo(9, 0.5, TvoBndRa, 0, 1, TvoBndRa, 0, 0, 12, true);
    SetTwoFixings(b);
    ExpectTwoFixings(b);
    for (const auto& reader : KeyAndBoundReaders()) {
        SCOPED_TRACE(reader.first);
        EXPECT_EQ(StatsCodeOf([&] { reader.second(b); }), TvoRetPosBug);
    }
    EXPECT_EQ(StatsCodeOf([&] { b.SetInfo(1, 0, TvoBndFr, 0, 0, TvoBndFr, 0, 0, 0, false); }), TvoRetPosBug);
    // The refused list starts with 8 and not 4, so a partial overwrite would show in the next
    // check.
    EXPECT_EQ(StatsCodeOf([&] { SetTwoFixings(b, 8); }), TvoRetPosBug);
    ExpectTwoFixings(b);  // the first list stays
    EXPECT_EQ(b.GetVar(), 9);
    EXPECT_EQ(b.GetX(), 0.5);
    EXPECT_EQ(b.GetChildBound(), 12);
    EXPECT_TRUE(b.IsDown());
}

TEST(BranchVar, EmptyListIsStillAList) {
    BranchVar b;
    // Null arrays are accepted for a length of 0. What makes a list child is that a list was set,
    // not that it has entries.
    b.SetBranchList(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(b.HasBranchList());
    EXPECT_EQ(View(b).n, 0);
    EXPECT_EQ(StatsCodeOf([&] { b.GetOldKey(); }), TvoRetPosBug);
}

TEST(BranchVar, MalformedListIsRefused) {
    BranchVar b;
    const int var[] = {1};
    EXPECT_EQ(StatsCodeOf([&] {
                  b.SetBranchList(-1, var, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
              }),
              TvoRetPosBug);
    EXPECT_EQ(StatsCodeOf([&] {
                  // With a length of 1 the missing arrays are refused, and the record must stay a
                  // single child and not end up half converted.
                  b.SetBranchList(1, var, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
              }),
              TvoRetPosBug);
    EXPECT_FALSE(b.HasBranchList());
}

// Copies own their lists: destroying the source leaves the copy's arrays readable, and the target
// of an assignment gives its former list back (both checked under the address sanitizer).
TEST(BranchVar, CopiesOwnTheirLists) {
    auto b = std::make_unique<BranchVar>();
    SetTwoFixings(*b);
    BranchVar a;
    // The target already owns a list starting with 11, so the assignment has to replace it; the
    // later check expects 4.
    SetTwoFixings(a, 11);
    // These pointers belong to *b. They are compared just below while it still lives and must not
    // be read after the reset.
    const ListView before = View(*b);
    a = *b;
    BranchVar c(*b);
    EXPECT_NE(View(a).var, before.var);
    EXPECT_NE(View(c).var, before.var);
    b.reset();
    ExpectTwoFixings(a);
    ExpectTwoFixings(c);

    // Self-assignment must not release the list before copying from it.
    a = a;
    ExpectTwoFixings(a);
    BranchVar single;
    single.SetInfo(3, 1.5, TvoBndLo, 1, 0, TvoBndRa, 1, 1, 2, false);
    // SetInfo would be refused on this list child, but assignment replaces the whole record, form
    // included, so GetNewUp can be read again.
    a = single;  // a list child becomes a single child
    EXPECT_FALSE(a.HasBranchList());
    EXPECT_EQ(a.GetNewUp(), 1);
    BranchVar moved(std::move(c));
    ExpectTwoFixings(moved);
}

}  // namespace
}  // namespace tvo
