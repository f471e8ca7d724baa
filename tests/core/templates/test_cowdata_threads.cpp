#include "core/templates/vector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Values sharing one buffer are copied, read, written (into private copies)
// and released from several threads at once.
TEST(CowDataThreads, SharedBufferAcrossThreads) {
	constexpr int THREADS = 4;
	constexpr int ROUNDS = 2000;

	Vector<int> original;
	for (int i = 0; i < 64; i++) {
		original.push_back(i);
	}
	const int *buffer = original.ptr();
	std::atomic<int> bad { 0 };

	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&original, &bad, t]() {
			const Vector<int> &source = original; // only read and copied here
			for (int r = 0; r < ROUNDS; r++) {
				Vector<int> copy = source;
				Vector<int> second = copy;
				if (copy[r % 64] != r % 64) { // writable access: copies the buffer
					bad++;
				}
				second.push_back(t);
				second.set(0, -t);
				if (second.size() != 65 || second[64] != t || second[0] != -t) {
					bad++;
				}
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}

	EXPECT_EQ(bad.load(), 0);
	EXPECT_EQ(original.ptr(), buffer);
	// Every reference taken by the threads was dropped again.
	uint64_t count;
	memcpy(&count, reinterpret_cast<const uint8_t *>(original.ptr()) - CowData<int>::DATA_OFFSET, sizeof(count));
	EXPECT_EQ(count, 1u);
	for (int i = 0; i < 64; i++) {
		EXPECT_EQ(original.get(i), i);
	}
}
