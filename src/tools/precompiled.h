// The library's precompiled header: the standard headers and the library's own headers that most
// of its translation units include, parsed once per build instead of once per unit. Every source
// file still includes what it uses itself; this header only makes that cheaper.
#ifndef TVO_TOOLS_PRECOMPILED_H
#define TVO_TOOLS_PRECOMPILED_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iomanip>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "logging/log.h"
#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "model/callbackhandle.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tools/simhistory.h"
#include "tools/tools.h"
#include "vector/sparsevector.h"
#include "vector/vectors.h"

#endif  // TVO_TOOLS_PRECOMPILED_H
