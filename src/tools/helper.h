// The helper unit: numeric and bound helpers, UTF-8 conversion, file streams by wide name, gzip
// of strings, capacity trimming and the vector and array helpers.
#ifndef TVO_TOOLS_HELPER_H
#define TVO_TOOLS_HELPER_H

#include "tools/filestream.h"
#include "tools/gzip.h"
#include "tools/helperarray.h"
#include "tools/helperbounds.h"
#include "tools/helpernum.h"
#include "tools/helpersparse.h"
#include "tools/trim.h"
#include "tools/utf.h"

#endif  // TVO_TOOLS_HELPER_H
