#pragma once

// Helpers shared by the container tests.

#include "test_support.h"

#include <gtest/gtest.h>

// An element that owns heap memory, so that leaks, double destruction and
// stale copies show up under the sanitizers, and counts the live instances.
// A default-built one holds DEFAULT_VALUE. It is relocatable by a byte copy.
template <int DEFAULT_VALUE>
struct HeapTracked {
	static inline int live = 0;
	int *value = nullptr;

	HeapTracked() :
			value(new int(DEFAULT_VALUE)) { live++; }
	HeapTracked(int p_value) :
			value(new int(p_value)) { live++; }
	HeapTracked(const HeapTracked &p_other) :
			value(new int(*p_other.value)) { live++; }
	HeapTracked &operator=(const HeapTracked &p_other) {
		*value = *p_other.value;
		return *this;
	}
	~HeapTracked() {
		delete value;
		live--;
	}
	bool operator==(const HeapTracked &p_other) const { return *value == *p_other.value; }
	bool operator<(const HeapTracked &p_other) const { return *value < *p_other.value; }
	int get() const { return *value; }
};

// Collects the reports of each test and keeps them off the test output.
class ReportsFixture : public testing::Test {
protected:
	ErrorCapture capture;
};
