#include "matrix_peer.h"

namespace tvo {
namespace {

class AppendApiTest : public MatrixTest {};

const int kIdx[] = {0, 1, 2};
const double kVal[] = {1.5, 2.5, 3.5};

TEST_F(AppendApiTest, ColumnsOnRowWiseStorageSwitchOrderEvenForNone) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, false, 2, {{{0, 1.0}}, {{1, 2.0}}});
    m.ApiSetIJ(0, 1, 4.0, true);
    const long long starts[] = {0};
    m.ApiAppendVars(0, starts, nullptr, nullptr);
    EXPECT_TRUE(p.colorder());
    EXPECT_EQ(2, p.vecnum());
    EXPECT_EQ(0, m.GetCacheNz());
    EXPECT_EQ(4.0, m.GetCoef(0, 1));
    m.ApiAppendEmptyVars(0);
    m.ApiAppendEmptyCons(0);
    EXPECT_EQ(2, p.vecnum());
    EXPECT_EQ(2, p.sizenum());
}

TEST_F(AppendApiTest, AppendInStorageOrderKeepsPendingChanges) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}}});
    m.ApiSetIJ(2, 0, 4.0, true);
    m.ApiAppendVar(2, kIdx, kVal);
    EXPECT_EQ(1, m.GetCacheNz());
    EXPECT_EQ(2, p.vecnum());
    EXPECT_EQ(2, p.cachePeer().vecnum());
    const long long starts[] = {0, 1, 3};
    m.ApiAppendVars(2, starts, kIdx, kVal);
    EXPECT_EQ(1, m.GetCacheNz());
    EXPECT_EQ(4, p.cachePeer().vecnum());
    EXPECT_EQ(Entries({{1, 2.5}, {2, 3.5}}), p.Vec(3));

    Matrix r(tools_, MemStatMatrix);
    MatrixPeer pr(r);
    Fill(r, false, 3, {{{0, 1.0}}});
    r.ApiSetIJ(0, 2, 4.0, true);
    r.ApiAppendCon(1, kIdx, kVal);
    EXPECT_EQ(0, r.GetCacheNz());
    EXPECT_EQ(Entries({{0, 1.0}, {2, 4.0}}), pr.Vec(0));
    EXPECT_EQ(Entries({{0, 1.5}}), pr.Vec(1));
    r.ApiSetIJ(1, 1, 5.0, true);
    r.ApiAppendCons(1, starts, kIdx, kVal);
    EXPECT_EQ(1, r.GetCacheNz());
    EXPECT_EQ(3, pr.vecnum());
}

TEST_F(AppendApiTest, EmptyItems) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}}, {{2, 2.0}}});
    m.ApiSetIJ(1, 1, 4.0, true);
    m.ApiAppendEmptyCons(2);
    EXPECT_EQ(5, p.sizenum());
    EXPECT_EQ(1, m.GetCacheNz());
    m.ApiAppendEmptyVars(3);
    EXPECT_EQ(5, p.vecnum());
    EXPECT_EQ(5, p.cachePeer().vecnum());
    EXPECT_EQ(1, m.GetCacheNz());

    Matrix r(tools_, MemStatMatrix);
    MatrixPeer pr(r);
    Fill(r, false, 3, {{{0, 1.0}}});
    r.ApiSetIJ(0, 1, 4.0, true);
    r.ApiAppendEmptyCons(2);
    EXPECT_EQ(3, pr.vecnum());
    EXPECT_EQ(1, r.GetCacheNz());
    r.ApiAppendEmptyVars(4);
    EXPECT_FALSE(pr.colorder());
    EXPECT_EQ(7, pr.sizenum());
    EXPECT_EQ(0, r.GetCacheNz());
    EXPECT_EQ(4.0, r.GetCoef(0, 1));
}

TEST_F(AppendApiTest, RowOnColumnWiseStorageRegroups) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}, {2, 2.0}}, {{1, 3.0}}});
    const int idx[] = {1, 0};
    const double val[] = {7.0, 8.0};
    m.ApiAppendCon(2, idx, val);
    EXPECT_FALSE(p.colorder());
    EXPECT_EQ(4, p.vecnum());
    EXPECT_EQ(2, p.sizenum());
    EXPECT_EQ(Entries({{1, 7.0}, {0, 8.0}}), p.Vec(3));
    EXPECT_EQ(Entries({{0, 2.0}}), p.Vec(2));
    EXPECT_EQ(4, p.cachePeer().vecnum());
}

TEST_F(AppendApiTest, PairingMismatchIsRefusedBeforeAnythingChanges) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, false, 3, {{{0, 1.0}}});
    p.cache().SetSize(4);
    const long long starts[] = {0, 1};
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiAppendVar(1, kIdx, kVal); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiAppendVars(1, starts, kIdx, kVal); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiAppendCon(1, kIdx, kVal); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiAppendCons(1, starts, kIdx, kVal); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiAppendEmptyVars(1); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiAppendEmptyCons(1); }));
    EXPECT_FALSE(p.colorder());
    EXPECT_EQ(1, p.vecnum());
    EXPECT_EQ(3, p.sizenum());
}

TEST_F(AppendApiTest, RefusedInputLeavesTheCachePaired) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    Fill(m, true, 3, {{{0, 1.0}}});
    m.ApiSetIJ(1, 0, 4.0, true);
    const int bad[] = {1, -1};
    const long long starts[] = {0, 2};
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiAppendVar(2, bad, kVal); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiAppendVars(1, starts, bad, kVal); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiAppendVars(-1, starts, kIdx, kVal); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiAppendEmptyVars(-2); }));
    EXPECT_EQ(1, p.vecnum());
    EXPECT_EQ(1, p.cachePeer().vecnum());
    EXPECT_EQ(1, m.GetCacheNz());
    m.ApiAppendVar(1, kIdx, kVal);
    EXPECT_EQ(2, p.vecnum());
}

}  // namespace
}  // namespace tvo
