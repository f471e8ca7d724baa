#include "core/templates/vector_view.h"

#include <gtest/gtest.h>

namespace test_vector_view {

TEST(VectorView, ViewOfAnEmptyVector) {
	Vector<int> empty;
	VectorView<int> view(empty);
	EXPECT_EQ(view.ptr(), nullptr);
	EXPECT_EQ(view.size(), 0u);
	EXPECT_EQ(view.begin(), view.end());

	VectorView<int> none;
	EXPECT_EQ(none.ptr(), nullptr);
	EXPECT_EQ(none.size(), 0u);
}

TEST(VectorView, SharesTheVectorsElements) {
	Vector<int> v;
	for (int i = 0; i < 5; i++) {
		v.push_back(i * 10);
	}
	VectorView<int> view = v;
	EXPECT_EQ(view.ptr(), v.ptr());
	EXPECT_EQ(view.size(), 5u);
	int sum = 0;
	for (int x : view) {
		sum += x;
	}
	EXPECT_EQ(sum, 100);
	EXPECT_EQ(view[4], 40);
}

TEST(VectorViewDeathTest, IndexPastTheEndIsFatal) {
	Vector<int> v;
	v.push_back(1);
	VectorView<int> view(v);
	EXPECT_DEATH((void)view[1], "FATAL: Index p_index = 1 is out of bounds");
}

} // namespace test_vector_view
