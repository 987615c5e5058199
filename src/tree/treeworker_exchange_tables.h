// Which worker statistic item meets which driver slot in the exchange between a tree worker and
// the branch-and-cut driver. The pairs follow no common order, so they are kept as data.
#ifndef TVO_TREE_TREEWORKER_EXCHANGE_TABLES_H
#define TVO_TREE_TREEWORKER_EXCHANGE_TABLES_H

namespace tvo {
namespace workerexchange {

// A worker item and its driver slot.
struct ItemSlot {
    int item;
    int slot;
};

// Copies of driver totals, in the order they are refreshed: the cut counts family by family
// (root count, then the copy of the node total), then the other copies.
inline constexpr ItemSlot kCopies[] = {
    {10, 11}, {24, 25},  // all families
    {12, 12}, {26, 26},  // user
    {11, 13}, {25, 27},  // implied bound
    {13, 14}, {27, 28},  // implied slack bound
    {14, 15}, {28, 29},  // Gomory
    {15, 16}, {29, 30},  // Gomory fractional
    {16, 17}, {30, 31},  // MIR
    {17, 18}, {31, 32},  // two-MIR
    {18, 19}, {32, 33},  // tight coefficient
    {19, 20}, {33, 34},  // knapsack cover
    {20, 21}, {34, 35},  // clique
    {21, 22}, {35, 36},  // flow cover
    {22, 23}, {36, 37},  // zero-half
    {23, 24}, {37, 38},  // Dantzig
    {0, 0},   {1, 4},   {2, 2},   {3, 3},   {4, 5},   {6, 7},   {7, 8},   {8, 9},    {9, 10},   {38, 44},
    {39, 41}, {40, 42}, {41, 43}, {42, 46}, {45, 39}, {46, 40}, {47, 77}, {48, 78},  {49, 79},  {50, 80},
    {51, 81}, {52, 82}, {53, 83}, {54, 84}, {55, 85}, {56, 54}, {57, 55}, {58, 56},  {59, 57},  {60, 58},
    {61, 61}, {62, 52}, {63, 53}, {64, 59}, {65, 60}, {66, 65}, {67, 66}, {68, 67},  {69, 68},  {70, 69},
    {71, 70}, {72, 71}, {73, 74}, {74, 75}, {75, 76}, {76, 73}, {77, 45}, {112, 95}, {119, 96},
};

// Root records, added into the driver only when the finished node was the root.
inline constexpr ItemSlot kRootRecords[] = {
    {10, 11},  {12, 12},  {11, 13},  {13, 14},  {14, 15},  {15, 16},  {16, 17},  {17, 18},
    {18, 19},  {19, 20},  {20, 21},  {21, 22},  {22, 23},  {23, 24},  {92, 4},   {93, 2},
    {94, 3},   {96, 5},   {97, 6},   {98, 7},   {99, 8},   {123, 10}, {124, 9},  {103, 86},
    {104, 87}, {105, 88}, {106, 89}, {107, 90}, {108, 91}, {109, 92}, {110, 93}, {111, 94},
};

// Node counters, added into the driver after every node.
inline constexpr ItemSlot kNodeCounters[] = {
    {78, 25},  {80, 26},  {79, 27},  {81, 28},  {82, 29},  {83, 30},  {84, 31},  {85, 32},  {86, 33},
    {87, 34},  {88, 35},  {89, 36},  {90, 37},  {91, 38},  {92, 44},  {93, 41},  {94, 42},  {95, 43},
    {96, 46},  {97, 47},  {100, 52}, {101, 53}, {102, 45}, {103, 77}, {104, 78}, {105, 79}, {106, 80},
    {107, 81}, {108, 82}, {109, 83}, {110, 84}, {111, 85}, {113, 95}, {114, 54}, {115, 55}, {116, 56},
    {117, 57}, {118, 58}, {124, 59}, {123, 60}, {125, 61}, {126, 75},
};

// Driver double slots stored from worker double items at the root (slot <- item).
inline constexpr ItemSlot kRootDoubles[] = {{11, 2}, {12, 3}, {13, 4}, {13, 5}, {14, 6}, {15, 7}};

// Worker double items refreshed from driver double slots (item <- slot).
inline constexpr ItemSlot kDoubleCopies[] = {{0, 2}, {1, 3},  {2, 4},   {3, 6}, {4, 7},
                                             {7, 0}, {9, 10}, {16, 12}, {8, 1}};

// The driver time slot of worker time slot i: the same, except that 3 and 4 trade places.
inline constexpr int DriverTimeSlot(int i) {
    return i == 3 ? 4 : (i == 4 ? 3 : i);
}

}  // namespace workerexchange
}  // namespace tvo

#endif  // TVO_TREE_TREEWORKER_EXCHANGE_TABLES_H
