// The figures of the last dual solution check of a dual simplex run, kept with a bitwise copy of
// the arrays they were measured on. Without a pivot in between, the run often checks the same
// solution again (a failed ratio test right after the pass's check, or a check raised again in
// the same pass); such a check takes the kept figures instead of two passes over the items.
// The figures are only used by the run that began the memo, so the matrix they were summed over
// is the same.
#ifndef TVO_SIMPLEX_DUALCHECKMEMO_H
#define TVO_SIMPLEX_DUALCHECKMEMO_H

#include <cstddef>
#include <vector>

namespace tvo {

class DualCheckMemo {
public:
    // One input array: its bytes.
    struct Span {
        const void* data;
        std::size_t bytes;
    };
    // What the check measures; held wide enough for either precision.
    struct Figures {
        long double maxnonbasinf = 0;
        long double maxbassignviol = 0;
        long double maxbasdual = 0;
        long double maxresidual = 0;
        int numinf = 0;
        int numresidual = 0;
    };

    // Forgets the kept figures and returns the number by which the new run asks for them (never
    // 0, which stands for no run).
    long long Begin();
    // The kept figures when run began the memo and the spans equal the kept ones bit for bit.
    bool Find(long long run, const Span* spans, int count, Figures& figures) const;
    // Keeps the figures measured on these spans for run (nothing when run is not the memo's).
    void Store(long long run, const Span* spans, int count, const Figures& figures);
    void Forget() { valid_ = false; }

private:
    long long serial_ = 0;
    bool valid_ = false;
    std::vector<unsigned char> bytes_;
    std::vector<std::size_t> sizes_;
    Figures figures_;
};

}  // namespace tvo

#endif  // TVO_SIMPLEX_DUALCHECKMEMO_H
