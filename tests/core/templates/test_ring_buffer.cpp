#include "core/templates/ring_buffer.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <vector>

namespace test_ring_buffer {

std::vector<int> seq(int p_from, int p_count) {
	std::vector<int> out;
	for (int i = 0; i < p_count; i++) {
		out.push_back(p_from + i);
	}
	return out;
}

std::vector<int> read_all(RingBuffer<int> &p_rb) {
	std::vector<int> out(p_rb.data_left());
	EXPECT_EQ(p_rb.read(out.data(), int(out.size())), int(out.size()));
	return out;
}

TEST(RingBuffer, DefaultHoldsNothing) {
	RingBuffer<int> rb;
	EXPECT_EQ(rb.size(), 1);
	EXPECT_EQ(rb.space_left(), 0);
	EXPECT_EQ(rb.data_left(), 0);
	int v = 5;
	EXPECT_EQ(rb.write(&v, 1), 0);
	EXPECT_EQ(rb.read(&v, 1), 0);
}

TEST(RingBuffer, NewBufferAndOverfullWrite) {
	RingBuffer<int> rb(3);
	EXPECT_EQ(rb.size(), 8);
	EXPECT_EQ(rb.space_left(), 7);
	EXPECT_EQ(rb.data_left(), 0);

	std::vector<int> in = seq(0, 10);
	EXPECT_EQ(rb.write(in.data(), 10), 7);
	EXPECT_EQ(rb.space_left(), 0);
	EXPECT_EQ(rb.data_left(), 7);
	EXPECT_EQ(rb.write(in.data(), 1), 0);
	EXPECT_EQ(read_all(rb), seq(0, 7));
}

TEST(RingBuffer, WriteAndReadAcrossTheEnd) {
	RingBuffer<int> rb(3);
	std::vector<int> in = seq(0, 6);
	ASSERT_EQ(rb.write(in.data(), 6), 6);
	int out[6];
	ASSERT_EQ(rb.read(out, 5), 5); // Read position 5, write position 6.

	// Six more: two up to the end, four from index 0.
	std::vector<int> more = seq(100, 6);
	EXPECT_EQ(rb.write(more.data(), 6), 6);
	EXPECT_EQ(rb.data_left(), 7);
	EXPECT_EQ(rb.space_left(), 0);
	// The write position wrapped to 4: one more write hits the read position.
	int extra = 9;
	EXPECT_EQ(rb.write(&extra, 1), 0);

	std::vector<int> expected = { 5 };
	for (int v : more) {
		expected.push_back(v);
	}
	EXPECT_EQ(read_all(rb), expected);
	EXPECT_EQ(rb.data_left(), 0);
	EXPECT_EQ(rb.space_left(), 7);
}

TEST(RingBuffer, PartialReadsCopyAndAdvance) {
	RingBuffer<int> rb(2); // Holds 3.
	std::vector<int> in = seq(1, 3);
	rb.write(in.data(), 3);

	int out[4] = { 0, 0, 0, 0 };
	// Reading more than is buffered reads what there is.
	EXPECT_EQ(rb.read(out, 2), 2);
	EXPECT_EQ(out[0], 1);
	EXPECT_EQ(out[1], 2);
	int four_five[2] = { 4, 5 };
	EXPECT_EQ(rb.write(four_five, 2), 2); // Wraps.
	EXPECT_EQ(rb.data_left(), 3);

	// Copying does not consume, and is clamped to what is buffered.
	EXPECT_EQ(rb.copy(out, 0, 4), 3);
	EXPECT_EQ((std::vector<int>(out, out + 3)), (std::vector<int> { 3, 4, 5 }));
	EXPECT_EQ(rb.copy(out, 1, 4), 2);
	EXPECT_EQ((std::vector<int>(out, out + 2)), (std::vector<int> { 4, 5 }));
	EXPECT_EQ(rb.copy(out, 3, 1), 0);
	EXPECT_EQ(rb.data_left(), 3);

	EXPECT_EQ(rb.advance_read(1), 1);
	EXPECT_EQ(rb.data_left(), 2);
	EXPECT_EQ(rb.copy(out, 0, 1), 1);
	EXPECT_EQ(out[0], 4);
	// Advancing by more than is buffered empties the buffer.
	EXPECT_EQ(rb.advance_read(10), 2);
	EXPECT_EQ(rb.data_left(), 0);
	EXPECT_EQ(rb.read(out, 1), 0);
}

TEST(RingBuffer, DecreaseWriteDropsNewest) {
	RingBuffer<int> rb(2);
	std::vector<int> in = seq(1, 3);
	rb.write(in.data(), 3);
	int out[3];
	rb.read(out, 3);
	rb.write(in.data(), 3); // Read position 3, write position 2: wrapped.
	EXPECT_EQ(rb.decrease_write(2), 2);
	EXPECT_EQ(rb.data_left(), 1);
	EXPECT_EQ(rb.decrease_write(5), 1);
	EXPECT_EQ(rb.data_left(), 0);
	int two[2] = { 8, 9 };
	rb.write(two, 2);
	EXPECT_EQ(read_all(rb), (std::vector<int> { 8, 9 }));
}

TEST(RingBuffer, ClearKeepsTheSize) {
	RingBuffer<int> rb(4);
	std::vector<int> in = seq(0, 9);
	rb.write(in.data(), 9);
	rb.clear();
	EXPECT_EQ(rb.data_left(), 0);
	EXPECT_EQ(rb.size(), 16);
	EXPECT_EQ(rb.space_left(), 15);
}

TEST(RingBuffer, GrowingKeepsWrappedElementsInOrder) {
	RingBuffer<int> rb(2);
	// Read position 3, write position 1: elements at indices 3 and 0.
	int three[3] = { 1, 2, 3 };
	rb.write(three, 3);
	int out[3];
	rb.read(out, 3);
	int ab[2] = { 10, 20 };
	ASSERT_EQ(rb.write(ab, 2), 2);
	ASSERT_EQ(rb.data_left(), 2);

	rb.resize(3);
	EXPECT_EQ(rb.size(), 8);
	EXPECT_EQ(rb.data_left(), 2);
	EXPECT_EQ(rb.space_left(), 5);
	// The element at index 0 now sits at index 4 and the write position is 5:
	// the next write continues after it.
	int c = 30;
	rb.write(&c, 1);
	EXPECT_EQ(read_all(rb), (std::vector<int> { 10, 20, 30 }));
}

TEST(RingBuffer, GrowingWithoutWrapKeepsPositions) {
	RingBuffer<int> rb(2);
	int ab[2] = { 1, 2 };
	rb.write(ab, 2);
	rb.resize(5);
	EXPECT_EQ(rb.data_left(), 2);
	EXPECT_EQ(rb.space_left(), 29);
	EXPECT_EQ(read_all(rb), (std::vector<int> { 1, 2 }));
}

TEST(RingBuffer, ShrinkingKeepsTheOldestThatFit) {
	RingBuffer<int> rb(3);
	std::vector<int> in = seq(0, 6);
	rb.write(in.data(), 6);
	int out[5];
	rb.read(out, 5);
	std::vector<int> more = seq(10, 5);
	rb.write(more.data(), 5); // Buffered: 5, 10, 11, 12, 13 across the end.

	rb.resize(2); // Holds 3.
	EXPECT_EQ(rb.size(), 4);
	EXPECT_EQ(rb.data_left(), 3);
	EXPECT_EQ(read_all(rb), (std::vector<int> { 5, 10, 11 }));
	std::vector<int> after = seq(20, 3);
	EXPECT_EQ(rb.write(after.data(), 3), 3);
	EXPECT_EQ(read_all(rb), after);
}

TEST(RingBuffer, BadArgumentsAreReported) {
	RingBuffer<int> rb(2);
	int v = 1;
	rb.write(&v, 1);
	ErrorCapture capture;
	rb.resize(-1);
	rb.resize(31);
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(rb.size(), 4);
	EXPECT_EQ(rb.write(&v, -1), 0);
	EXPECT_EQ(rb.read(&v, -1), 0);
	EXPECT_EQ(rb.advance_read(-1), 0);
	EXPECT_EQ(rb.decrease_write(-1), 0);
	EXPECT_EQ(capture.count(), 6u);
	EXPECT_EQ(rb.data_left(), 1);
}

// Random writes, reads, copies, drops and growth against a deque.
TEST(RingBuffer, MatchesADequeModel) {
	TestRandom rng(1234);
	RingBuffer<int> rb(1);
	int power = 1;
	std::deque<int> model;
	int next_value = 0;
	for (int step = 0; step < 20000; step++) {
		const int op = int(rng.bits() % 10);
		const int n = int(rng.bits() % 12);
		if (op < 4) {
			std::vector<int> in = seq(next_value, n);
			const int expected = std::min(n, (1 << power) - 1 - int(model.size()));
			ASSERT_EQ(rb.write(in.data(), n), expected);
			for (int i = 0; i < expected; i++) {
				model.push_back(in[i]);
			}
			next_value += n;
		} else if (op < 7) {
			std::vector<int> out(n);
			const int got = rb.read(out.data(), n);
			ASSERT_EQ(got, std::min(n, int(model.size())));
			for (int i = 0; i < got; i++) {
				ASSERT_EQ(out[i], model.front());
				model.pop_front();
			}
		} else if (op == 7) {
			const int offset = int(rng.bits() % 4);
			std::vector<int> out(n);
			const int got = rb.copy(out.data(), offset, n);
			ASSERT_EQ(got, std::max(0, std::min(n, int(model.size()) - offset)));
			for (int i = 0; i < got; i++) {
				ASSERT_EQ(out[i], model[offset + i]);
			}
		} else if (op == 8) {
			if (rng.bits() % 2) {
				const int got = rb.advance_read(n);
				ASSERT_EQ(got, std::min(n, int(model.size())));
				model.erase(model.begin(), model.begin() + got);
			} else {
				const int got = rb.decrease_write(n);
				ASSERT_EQ(got, std::min(n, int(model.size())));
				model.erase(model.end() - got, model.end());
			}
		} else if (power < 6 && rng.bits() % 8 == 0) {
			power++;
			rb.resize(power);
		}
		ASSERT_EQ(rb.data_left(), int(model.size()));
		ASSERT_EQ(rb.space_left(), (1 << power) - 1 - int(model.size()));
	}
}

} // namespace test_ring_buffer
