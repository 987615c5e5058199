// The per-item work data of one flow cover cut (one entry per entry of the row side).
#ifndef TVO_CUTS_FLOW_ITEMS_H
#define TVO_CUTS_FLOW_ITEMS_H

#include "cuts/flow.h"
#include "memmanager/memstl.h"
#include "tools/tools.h"

namespace tvo {

struct FlowCover::Items {
    enum State { None = 0, Prime = 1, Secondary = 2 };
    Items(Tools& tools, int n)
        : sign(n, 0, IntAlloc(tools)),
          partner(n, -1, IntAlloc(tools)),
          state(n, None, IntAlloc(tools)),
          label(n, 0, IntAlloc(tools)),
          w(n, 0.0, DbAlloc(tools)),
          u(n, 0.0, DbAlloc(tools)),
          xbar(n, 0.0, DbAlloc(tools)),
          y(n, 0.0, DbAlloc(tools)),
          ratio(n, 1e30, DbAlloc(tools)),
          cy(n, 0.0, DbAlloc(tools)),
          cx(n, 0.0, DbAlloc(tools)) {}
    static MemStl<int> IntAlloc(Tools& tools) {
        return MemStl<int>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers);
    }
    static MemStl<double> DbAlloc(Tools& tools) {
        return MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers);
    }
    // Sign code: +-2 binary, +-1 other column; positive when the <= coefficient exceeds eps.
    TvoVector<int> sign;
    TvoVector<int> partner;
    TvoVector<int> state;
    TvoVector<int> label;
    // |coefficient|, capacity, switch value, flow value, cover ratio, cut coefficients.
    TvoVector<double> w;
    TvoVector<double> u;
    TvoVector<double> xbar;
    TvoVector<double> y;
    TvoVector<double> ratio;
    TvoVector<double> cy;
    TvoVector<double> cx;
};

}  // namespace tvo

#endif  // TVO_CUTS_FLOW_ITEMS_H
