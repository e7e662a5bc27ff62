#include "vorn/containers/Sort.hpp"

#include "vorn/containers/InlineValue.hpp"
#include "vorn/containers/PagedIndex.hpp"
#include "vorn/containers/SortChildren.hpp"
#include "vorn/containers/Table4x4.hpp"

#include "vorn/containers/BinaryTree.hpp"
#include "vorn/containers/Functional.hpp"
#include "vorn/testing/LeakChecked.hpp"

#include <algorithm>
#include <random>
#include <vector>

namespace Vorn
{
namespace
{
using SortTest = Testing::LeakChecked;

bool ByValue(const U32* a, const U32* b)
{
    return *a < *b;
}

TEST_F(SortTest, SortsPointerRangesOfEveryShape)
{
    std::mt19937 random(99);
    for (U32 n : {0u, 1u, 2u, 16u, 17u, 100u, 5000u})
    {
        for (int shape = 0; shape < 4; ++shape)
        {
            std::vector<U32> values(n);
            for (U32 i = 0; i < n; ++i)
                values[i] = shape == 0 ? U32(random() % 50) : shape == 1 ? i : shape == 2 ? n - i : 7;
            std::vector<U32*> pointers;
            for (U32& v : values)
                pointers.push_back(&v);
            Sort(pointers.data(), pointers.data() + n, ByValue);
            std::vector<U32> sorted;
            for (U32* p : pointers)
                sorted.push_back(*p);
            std::vector<U32> expected = values;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(sorted, expected) << n << " shape " << shape;
        }
    }
    // Everything equal under the less-than function: no deep recursion, nothing lost.
    std::vector<U32> same(100000, 1);
    std::vector<U32*> pointers;
    for (U32& v : same)
        pointers.push_back(&v);
    Sort(pointers.data(), pointers.data() + pointers.size(), [](const U32*, const U32*) { return false; });
    std::sort(pointers.begin(), pointers.end());
    EXPECT_EQ(std::unique(pointers.begin(), pointers.end()), pointers.end());
}

struct TreeNode
{
    int key;
    U32 count = 0;
    TreeNode* children[4] = {};

    TreeNode** Children() { return children; }
    U32 ChildCount() const { return count; }
};

TEST_F(SortTest, SortChildrenOrdersEveryLevelUpToTheCount)
{
    TreeNode leaves[] = {{5}, {3}, {9}, {1}};
    TreeNode inner{7, 3, {&leaves[0], &leaves[1], &leaves[2], &leaves[3]}}; // the fourth is not counted
    TreeNode second{2};
    TreeNode root{0, 2, {&inner, &second}};
    ASSERT_TRUE(SortChildren(&root, [](const TreeNode* a, const TreeNode* b) { return a->key < b->key; }));
    EXPECT_EQ(root.children[0], &second);
    EXPECT_EQ(root.children[1], &inner);
    EXPECT_EQ(inner.children[0]->key, 3);
    EXPECT_EQ(inner.children[1]->key, 5);
    EXPECT_EQ(inner.children[2]->key, 9);
    EXPECT_EQ(inner.children[3]->key, 1) << "beyond the count: untouched";
}

TEST_F(SortTest, PagedIndexInlineValueAndTable)
{
    PagedIndex index{2, 0xFFFF};
    ++index;
    EXPECT_EQ(index, (PagedIndex{3, 0}));
    --index;
    EXPECT_EQ(index, (PagedIndex{2, 0xFFFF}));
    --index;
    EXPECT_EQ(index, (PagedIndex{2, 0xFFFE}));

    const U32 word = 0xA1B2C3D4;
    InlineValue copied(7, true, &word, 4);
    InlineValue referred(8, false, &word, 4);
    const char big[40] = "longer than the inline room";
    InlineValue tooBig(9, true, big, sizeof(big));
    EXPECT_TRUE(copied.IsInline());
    EXPECT_NE(copied.GetData(), &word);
    EXPECT_EQ(*static_cast<const U32*>(copied.GetData()), word);
    EXPECT_EQ(referred.GetData(), &word);
    EXPECT_EQ(referred.GetType(), 8u);
    EXPECT_FALSE(tooBig.IsInline());
    EXPECT_EQ(tooBig.GetData(), big);

    // Arguments 0..15 given column by column: row r, column c holds c * 4 + r.
    const Table4x4 table(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    EXPECT_EQ(table.At(0, 1), 4u);
    EXPECT_EQ(table.At(1, 0), 1u);
    EXPECT_EQ(table.At(3, 2), 11u);
    EXPECT_EQ(table.Row(2)[3], 14u);
}

TEST_F(SortTest, MedianAndHeap)
{
    const int perms[6][3] = {{1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {2, 3, 1}, {3, 1, 2}, {3, 2, 1}};
    for (const auto& p : perms)
        EXPECT_EQ(MedianOfThree(p[0], p[1], p[2], Less<int>()), 2);
    int values[] = {5, 1, 4, 2, 3, 9, 0};
    MakeHeap(values, values + 7, Less<int>());
    EXPECT_EQ(values[0], 9);
    SortHeap(values, values + 7, Less<int>());
    EXPECT_TRUE(std::is_sorted(values, values + 7));
}

struct Keyed : BinaryTreeNode
{
    explicit Keyed(U32 k) { key = k; }
};

TEST_F(SortTest, BinaryTreeBalancesAndWalksInOrder)
{
    // A right chain 1, 2, 3 turns into 2 with 1 and 3 under it.
    Keyed one(1), two(2), three(3);
    BinaryTree chain;
    chain.RootHolder() = &one;
    one.right = &two;
    two.right = &three;
    chain.Rebalance();
    EXPECT_EQ(chain.GetRoot(), &two);
    EXPECT_EQ(two.left, &one);
    EXPECT_EQ(two.right, &three);

    // 3, then 1 to its left, then 2 to 1's right: the pivot turns, then the node.
    Keyed a(3), b(1), c(2);
    BinaryTree zigzag;
    zigzag.RootHolder() = &a;
    a.left = &b;
    b.right = &c;
    zigzag.Rebalance();
    EXPECT_EQ(zigzag.GetRoot(), &c);
    EXPECT_EQ(c.left, &b);
    EXPECT_EQ(c.right, &a);

    BinaryTreeNode* found;
    BinaryTreeNode* parent;
    EXPECT_TRUE(zigzag.Find(2, found, parent));
    EXPECT_EQ(parent, nullptr);
    EXPECT_TRUE(zigzag.Find(3, found, parent));
    EXPECT_EQ(parent, &c);

    std::vector<Keyed> nodes;
    nodes.reserve(100);
    BinaryTree tree;
    std::mt19937 random(5);
    std::vector<U32> keys(100);
    for (U32 i = 0; i < 100; ++i)
        keys[i] = i * 3;
    std::shuffle(keys.begin(), keys.end(), random);
    for (U32 k : keys)
    {
        nodes.emplace_back(k);
        EXPECT_TRUE(tree.Insert(&nodes.back()));
    }
    EXPECT_LE(BinaryTree::Height(tree.GetRoot()), 7);
    for (U32 k = 0; k < 300; k += 6)
        EXPECT_TRUE(tree.Remove(k));
    EXPECT_FALSE(tree.Remove(0));
    TreeStackIterator walk(tree.RootHolder());
    U32 expected = 3;
    while (BinaryTreeNode* node = walk.Next())
    {
        EXPECT_EQ(node->key, expected);
        expected += 6;
    }
    EXPECT_EQ(expected, 303u);
    tree.Clear();
    EXPECT_EQ(tree.GetRoot(), nullptr);
}

TEST_F(SortTest, StackIteratorStopsAt32Levels)
{
    std::vector<Keyed> chain;
    chain.reserve(40);
    for (U32 i = 0; i < 40; ++i)
        chain.emplace_back(40 - i);
    for (U32 i = 0; i + 1 < 40; ++i)
        chain[i].left = &chain[i + 1];
    BinaryTreeNode* root = &chain[0];
    TreeStackIterator walk(root);
    EXPECT_EQ(walk.Next(), nullptr); // deeper than the stack: the walk ends instead of overrunning
}
} // namespace
} // namespace Vorn
