// The MPS section readers and the driver, for instantiation over a model type (see
// read/mpshelper.h): the library instantiates them for Model in read/mpsreader.cpp.
#ifndef TVO_READ_MPSREADER_IPP
#define TVO_READ_MPSREADER_IPP

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <ostream>

#include "logging/log.h"
#include "read/mpshelper.h"
#include "read/mpsnumber.h"
#include "read/mpswork.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/tools.h"

#include "read/mpsreader_columns.ipp"
#include "read/mpsreader_data.ipp"
#include "read/mpsreader_header.ipp"
#include "read/mpsreader_sos.ipp"

#endif  // TVO_READ_MPSREADER_IPP
