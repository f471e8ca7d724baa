#!/usr/bin/env python3
"""Independent PCG32 reference (XSH RR, 64-bit state) for the generator tests.

Prints the outputs that tests/core/math/test_random_pcg.cpp compares against:
the first outputs for a few (initial state, stream) pairs, and bounded draws
by rejection. Written from the published algorithm, not from engine code.
"""

MASK64 = (1 << 64) - 1
MASK32 = (1 << 32) - 1
MULT = 6364136223846793005


class Pcg32:
    def __init__(self, initstate, initseq):
        self.state = 0
        self.inc = ((initseq << 1) | 1) & MASK64
        self.next()
        self.state = (self.state + initstate) & MASK64
        self.next()

    def next(self):
        old = self.state
        self.state = (old * MULT + (self.inc | 1)) & MASK64
        xorshifted = (((old >> 18) ^ old) >> 27) & MASK32
        rot = old >> 59
        return ((xorshifted >> rot) | (xorshifted << ((-rot) & 31))) & MASK32

    def bounded(self, bound):
        threshold = ((1 << 32) - bound) % bound
        while True:
            r = self.next()
            if r >= threshold:
                return r % bound


def main():
    cases = [(42, 54), (0, 0), (12047754176567800795, 1442695040888963407)]
    for seed, seq in cases:
        rng = Pcg32(seed, seq)
        outs = ", ".join("0x%08x" % rng.next() for _ in range(6))
        print("seed %d stream %d: %s" % (seed, seq, outs))
    rng = Pcg32(42, 54)
    print("bounded(6) x8 from (42, 54):", [rng.bounded(6) for _ in range(8)])
    rng = Pcg32(42, 54)
    print("bounded(3000000000) x4 from (42, 54):", [rng.bounded(3000000000) for _ in range(4)])


if __name__ == "__main__":
    main()
