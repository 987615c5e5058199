/*
 * Checks that copying an intrusive list node takes its value but not its links, and that
 * destroying a linked node unlinks it and reports on standard error.
 */
#include "matrix/listhook.h"

#include <gtest/gtest.h>

#include <boost/intrusive/list.hpp>
#include <memory>
#include <string>

namespace tvo {
namespace {

typedef boost::intrusive::list<TvoListHook<int>> HookList;

TEST(ListHookTest, CopiesAreUnlinked) {
    TvoListHook<int> a;
    a.value_ = 4;
    HookList list;
    list.push_back(a);
    TvoListHook<int> b(a);
    EXPECT_TRUE(a.is_linked());
    EXPECT_FALSE(b.is_linked());
    EXPECT_EQ(4, b.value_);
    list.clear();
    EXPECT_FALSE(a.is_linked());
}

TEST(ListHookTest, DestroyingALinkedNodeReportsWithoutThrowing) {
    HookList list;
    TvoListHook<int> first;
    std::unique_ptr<TvoListHook<int>> second(new TvoListHook<int>());
    TvoListHook<int> third;
    list.push_back(first);
    list.push_back(*second);
    list.push_back(third);
    testing::internal::CaptureStderr();
    second.reset();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("An internal error in Tarvo occurred."));
    // The neighbours were joined: walking the list never reaches the freed node.
    EXPECT_EQ(&third, &*std::next(list.begin()));
    // The nodes were declared after the list and are destroyed before it, so they are unlinked
    // here; otherwise their destructors would report as well.
    list.clear();
}

}  // namespace
}  // namespace tvo
